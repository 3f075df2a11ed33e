// System page: configuration backup and restore, factory reset, restart.
import { mountSystem } from './system.js';
import { operatorPage } from '../operator/define.js';

export default operatorPage('System', 90, (container, ctx) => mountSystem(container, ctx.device));
