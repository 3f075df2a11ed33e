// Multiviewer page: the widgets of the multiviewer outputs.
import { mountMultiviewer } from './multiviewer.js';
import { operatorPage } from '../operator/define.js';

export default operatorPage('Multiviewer', 30, (container, ctx) => mountMultiviewer(container, ctx.device));
