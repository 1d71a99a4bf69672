// @ts-check
// A classic script in the head, run before the first paint: the stored theme is on the root
// before anything is drawn, so a dark workbench never shows a light frame first. (An inline
// script would need the page's Content-Security-Policy loosened.)
(function applyStoredTheme() {
  try {
    if (window.localStorage.getItem('vex.theme') === 'dark') document.documentElement.dataset.theme = 'dark';
  } catch {
    // A store that cannot be read leaves the light theme, as the controller does.
  }
})();
