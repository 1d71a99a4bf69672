// @ts-check
// Texts that are true only of the page served to a browser: in the desktop window the workbench
// is no online service, keeps its settings in the user's data folder and talks to no server.

import { findBridge } from './save.js';

/** Element id → the desktop window's text. */
const DESKTOP_TEXTS = {
  eyebrow: 'ΠΡΟΓΡΑΜΜΑΤΙΣΤΙΚΟ ΠΕΡΙΒΑΛΛΟΝ',
  'about-intro': 'Προγραμματιστικό περιβάλλον για το Λύκειο, με υποστήριξη ΓΛΩΣΣΑΣ και Ψευδογλώσσας.',
  'about-development': 'Ανάπτυξη',
  'about-privacy':
    'Η εφαρμογή δεν χρησιμοποιεί cookies ούτε υπηρεσίες ανάλυσης επισκεψιμότητας. Κρατά, στον φάκελο ' +
    'δεδομένων του χρήστη σε αυτόν τον υπολογιστή, μόνο τις προτιμήσεις εμφάνισης, δεκαδικών ψηφίων, ' +
    'διάταξης, διάρκειας αυτόματου βήματος και του πίνακα μεταβλητών, και, όσο υπάρχουν μη ' +
    'αποθηκευμένες αλλαγές, ένα πρόχειρο του κώδικα, των δεδομένων εισόδου και του ονόματος αρχείου ' +
    'κάθε γλώσσας, ώστε να ανακτηθεί η εργασία αν το παράθυρο κλείσει απρόσμενα. Η επεξεργασία κώδικα ' +
    'και δεδομένων γίνεται στον υπολογιστή σας και τίποτα δεν αποστέλλεται σε εξωτερική υπηρεσία.',
  'about-hosting':
    'Η εφαρμογή λειτουργεί χωρίς διακομιστή και δεν συνδέεται στο διαδίκτυο· μόνο οι σύνδεσμοι που ' +
    'ανοίγετε εσείς ανοίγουν στον browser του συστήματος.',
};

/**
 * Puts the desktop window's texts in place when the page runs inside the desktop host.
 * @param {Document} doc
 * @param {import('./save.js').SaveHost} host
 * @returns {boolean} whether the page runs in the desktop window
 */
export function applyDesktopWords(doc, host) {
  if (!findBridge(host)) return false;
  for (const [id, text] of Object.entries(DESKTOP_TEXTS)) {
    const element = doc.getElementById(id);
    if (element) element.textContent = text;
  }
  doc.documentElement.dataset.host = 'desktop';
  return true;
}
