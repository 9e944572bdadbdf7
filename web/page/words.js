// The page's words in the person's language. Each language is one table,
// words/LANG.json, every word of the page by its key: the build writes the
// English table's into the page and lists the tables it has in the
// language switch, so that adding a language is adding a table. The
// language is the one the person chose on the page (kept for their next
// visit), else the first of the browser's own the page has, else English.
// Every text the page shows, accessible names included, goes through say(),
// which marks the element with what it said, so that a change of language
// says it all again. The program's own line is not the page's: it stays as
// the program prints it.

const switcher = document.getElementById('language');
const languages = [...switcher.options].map((o) => o.value);
const chosenKey = 'balltoy language';
const tables = {};
let table = null;

function chosen() {
  let kept = null;
  try {
    kept = localStorage.getItem(chosenKey);
  } catch {
    // storage refused (a private window, say): the browser's languages decide
  }
  const wanted = [kept, ...navigator.languages].filter(Boolean).map((l) => l.toLowerCase().split('-')[0]);
  return wanted.find((l) => languages.includes(l)) ?? 'en';
}

// The word for `key`, its {name}s filled from `values`; a value that is
// itself {key, values} is said too.
function word(key, values = {}) {
  return table[key].replace(/\{(\w+)\}/g, (_, name) => {
    const v = values[name];
    return v && typeof v === 'object' ? word(v.key, v.values) : String(v);
  });
}

const attributes = {wordLabel: 'aria-label'};

// Says `key` (with `values`) in `element`: its text, or with `attribute`
// one of its attributes ('aria-label').
export function say(element, key, values = undefined, attribute = undefined) {
  const [data, value] = attribute === 'aria-label' ? ['wordLabel', 'wordLabelValues'] : ['word', 'wordValues'];
  element.dataset[data] = key;
  if (values) element.dataset[value] = JSON.stringify(values);
  else delete element.dataset[value];
  if (!table) return;  // said when the table comes
  if (attribute) element.setAttribute(attribute, word(key, values));
  else element.textContent = word(key, values);
}

// What `element` says: {key, values}, to say again.
export const said = (element) => ({key: element.dataset.word,
                                   values: element.dataset.wordValues && JSON.parse(element.dataset.wordValues)});

// `text` in `element`, in no table's words: the program's line, a link.
export function show(element, text) {
  delete element.dataset.word;
  delete element.dataset.wordValues;
  element.textContent = text;
}

// Everything said again in the table's words; only what they change, so
// that the page as the build wrote it is not drawn anew.
function sayAll() {
  for (const e of document.querySelectorAll('[data-word]')) {
    const text = word(e.dataset.word, e.dataset.wordValues && JSON.parse(e.dataset.wordValues));
    if (e.textContent !== text) e.textContent = text;
  }
  for (const [data, attribute] of Object.entries(attributes)) {
    for (const e of document.querySelectorAll(`[data-${data.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase())}]`)) {
      const values = e.dataset[data + 'Values'], text = word(e.dataset[data], values && JSON.parse(values));
      if (e.getAttribute(attribute) !== text) e.setAttribute(attribute, text);
    }
  }
}

// The page in `language`'s words. Where their table does not come (the
// connection lost, or the page left while it came, which Firefox rejects),
// the page keeps the words it has, and asks again the next time.
async function use(language) {
  tables[language] ??= fetch(`words-${language}.json`).then((r) => r.json());
  try {
    table = await tables[language];
  } catch (e) {
    delete tables[language];
    console.warn(`no words in ${language}:`, e);
    return;
  }
  document.documentElement.lang = language;
  switcher.value = language;
  sayAll();
}

switcher.addEventListener('change', () => {
  try {
    localStorage.setItem(chosenKey, switcher.value);
  } catch {
    // not kept: this visit only
  }
  use(switcher.value);
});

// Resolves once the page has first painted something; at once in a tab in
// the background, which paints nothing, and where a browser does not tell.
export const painted = new Promise((resolve) => {
  if (document.visibilityState === 'hidden' || !PerformanceObserver.supportedEntryTypes?.includes('paint')) {
    resolve();
    return;
  }
  new PerformanceObserver((list, observer) => {
    if (!list.getEntries().some((e) => e.name === 'first-contentful-paint')) return;
    observer.disconnect();
    resolve();
  }).observe({type: 'paint', buffered: true});
});

// The person's language: the page's own as built once it has painted (its
// words are in it already), another at once.
const language = chosen();
if (language === document.documentElement.lang) painted.then(() => use(language));
else use(language);
