// @ts-check
// A classic script, so that it runs even where module scripts cannot load: browsers refuse
// modules and workers to a document opened straight from a file, and the workbench then
// cannot run anything. Tell the user how to open it instead.
(function warnWhenOpenedFromFile() {
  const message =
    'Το άνοιγμα της εφαρμογής απευθείας από αρχείο δεν υποστηρίζεται. Ανοίξτε την από την ' +
    'υπηρεσία του σχολικού δικτύου ή από τον τοπικό διακομιστή, όπως περιγράφουν οι οδηγίες.';
  // The controller shows the same text when Run is pressed in such a document.
  document.documentElement.dataset.fileWarning = message;
  if (window.location.protocol !== 'file:') return;
  const box = document.getElementById('error');
  if (!box) return;
  box.textContent = message;
  box.hidden = false;
})();
