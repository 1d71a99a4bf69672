// @ts-check
// The gallery of teaching programs: a dialog that lists the programs under gallery/ by chapter,
// read from gallery/index.json (the same index the package installs with them). A chosen program
// reaches the controller as a file, so it opens exactly as «Άνοιγμα αρχείου» opens one: the
// unsaved-work question, the language from its extension, the input data after the marker.

const INDEX_URL = 'gallery/index.json';
const LOAD_FAILED = 'Τα παραδείγματα δεν ήταν δυνατό να φορτωθούν.';
const LANGUAGES = { '.vex': 'ΓΛΩΣΣΑ', '.psg': 'Ψευδογλώσσα' };

/** @typedef {{ file: string, title: string, description: string }} GalleryProgram */
/** @typedef {{ title: string, programs: GalleryProgram[] }} GalleryChapter */

/**
 * The chapters of a parsed index, checked: every program needs a relative path inside the
 * gallery ending in .vex or .psg, a title and a description. A malformed index fails whole.
 * @param {unknown} index
 * @returns {GalleryChapter[]}
 */
export function galleryChapters(index) {
  const chapters = /** @type {{ chapters?: unknown }} */ (index ?? {}).chapters;
  if (!Array.isArray(chapters)) throw new Error('gallery index without chapters');
  return chapters.map((chapter) => {
    const { title, programs } = chapter ?? {};
    if (typeof title !== 'string' || !Array.isArray(programs)) throw new Error('malformed gallery chapter');
    return {
      title,
      programs: programs.map((program) => {
        const { file, title: name, description } = program ?? {};
        if (typeof file !== 'string' || !/^[a-z0-9_]+(?:\/[a-z0-9_]+)*\.(?:vex|psg)$/.test(file)) {
          throw new Error(`gallery program with a bad path: ${String(file)}`);
        }
        if (typeof name !== 'string' || typeof description !== 'string') {
          throw new Error(`gallery program without title or description: ${file}`);
        }
        return { file, title: name, description };
      }),
    };
  });
}

/**
 * The language a gallery file is written in, for its label.
 * @param {string} file
 */
export function galleryLanguage(file) {
  return file.endsWith('.psg') ? LANGUAGES['.psg'] : LANGUAGES['.vex'];
}

/**
 * @param {{
 *   button: HTMLButtonElement,
 *   dialog: HTMLDialogElement,
 *   list: HTMLElement,
 *   close: HTMLElement,
 *   open: (file: File) => void,
 * }} parts `open` is the controller's Open for a chosen file
 */
export function bindGallery({ button, dialog, list, close, open }) {
  /** @type {Promise<void> | null} */
  let loading = null;

  /** @param {string} text */
  const showFailure = (text) => {
    const message = document.createElement('p');
    message.className = 'gallery-failure';
    message.setAttribute('role', 'alert');
    message.textContent = text;
    list.replaceChildren(message);
  };

  // One program at a time: a second click while the first is read would ask twice.
  let choosing = false;

  /** @param {GalleryProgram} program */
  const choose = async (program) => {
    if (choosing) return;
    choosing = true;
    /** @type {ArrayBuffer} */
    let bytes;
    try {
      const response = await fetch(`gallery/${program.file}`);
      if (!response.ok) throw new Error(response.statusText);
      bytes = await response.arrayBuffer();
    } catch {
      // The list comes back at the next opening.
      loading = null;
      showFailure(LOAD_FAILED);
      return;
    } finally {
      choosing = false;
    }
    dialog.close();
    open(new File([bytes], program.file.slice(program.file.lastIndexOf('/') + 1)));
  };

  /** @param {GalleryChapter[]} chapters */
  const render = (chapters) => {
    const sections = chapters.map((chapter) => {
      const section = document.createElement('section');
      section.className = 'gallery-chapter';
      const heading = document.createElement('h3');
      heading.textContent = chapter.title;
      const items = document.createElement('ul');
      for (const program of chapter.programs) {
        const item = document.createElement('li');
        const choice = document.createElement('button');
        choice.type = 'button';
        choice.className = 'gallery-program';
        const title = document.createElement('span');
        title.className = 'gallery-title';
        title.textContent = program.title;
        const language = document.createElement('span');
        language.className = 'gallery-language';
        language.textContent = galleryLanguage(program.file);
        const description = document.createElement('span');
        description.className = 'gallery-description';
        description.textContent = program.description;
        choice.append(title, language, description);
        choice.addEventListener('click', () => {
          choose(program);
        });
        item.append(choice);
        items.append(item);
      }
      section.append(heading, items);
      return section;
    });
    list.replaceChildren(...sections);
  };

  // Read once, when the dialog first opens; a failed read is tried again at the next opening.
  const load = () => {
    loading ??= fetch(INDEX_URL)
      .then((response) => {
        if (!response.ok) throw new Error(response.statusText);
        return response.json();
      })
      .then((index) => render(galleryChapters(index)))
      .catch(() => {
        loading = null;
        showFailure(LOAD_FAILED);
      });
    return loading;
  };

  button.addEventListener('click', () => {
    dialog.showModal();
    load();
  });
  close.addEventListener('click', () => dialog.close());
  // A click on the backdrop lands on the dialog element itself.
  dialog.addEventListener('click', (event) => {
    if (event.target === dialog) dialog.close();
  });
}
