// Adds the operator's style sheet to the document once.
const HREF = new URL('./operator.css', import.meta.url).href;

export function useStyle() {
  if (document.querySelector(`link[href="${HREF}"]`)) return;
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = HREF;
  document.head.append(link);
}
