// Which letter set a browser gets: the first of its languages (navigator.languages, most
// wanted first) that names a set. A tag names the set of its own name (en-GB), else a set
// of its language alone (en), else, for English of a region that writes and says letters
// the British way (zed), en-GB, else the set of its language that is the default or the
// first by name. A language with no set passes to the next; with none, the default.
'use strict';
window.lettrinoChooseSet = (function () {
  // English where Z is "zed": the UK and Ireland, Australia, New Zealand and the other
  // Commonwealth countries that teach British English.
  const britishRegions = new Set(['GB', 'UK', 'IE', 'AU', 'NZ', 'ZA', 'IN', 'PK', 'BD', 'LK', 'SG', 'MY',
    'HK', 'MT', 'CY', 'NG', 'KE', 'GH', 'UG', 'TZ', 'ZW', 'ZM', 'JM', 'TT', 'BB', 'BS', 'BZ', 'GI', 'IM', 'JE',
    'GG', 'FJ', 'PG']);

  return function chooseSet(languages, names, fallback) {
    const byLower = new Map(names.map((name) => [name.toLowerCase(), name]));
    for (const wanted of languages || []) {
      const tag = String(wanted).replace(/_/g, '-').toLowerCase();
      const parts = tag.split('-');
      const language = parts[0];
      const region = parts.slice(1).find((part) => /^([a-z]{2}|[0-9]{3})$/.test(part));
      if (byLower.has(tag)) return byLower.get(tag);
      if (region && byLower.has(language + '-' + region)) return byLower.get(language + '-' + region);
      if (byLower.has(language)) return byLower.get(language);
      if (language === 'en' && region && britishRegions.has(region.toUpperCase()) && byLower.has('en-gb')) {
        return byLower.get('en-gb');
      }
      const same = names.filter((name) => name.toLowerCase().split('-')[0] === language);
      if (same.length) return same.includes(fallback) ? fallback : same.slice().sort()[0];
    }
    return fallback;
  };
})();
