// Multiviewer page: the widgets of the multiviewer outputs.
import { operatorPage } from '../../app/define.js';

export default operatorPage('Multiviewer', 30, async (container, ctx) => (await import('./multiviewer.js')).mountMultiviewer(container, ctx.device));
