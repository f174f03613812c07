// Synthetic portfolios for the portfolio benchmark: deterministic, shaped like the service's list.

const SURNAMES = [
  "Rivera", "Chen", "Okafor", "Patel", "Smith", "Kowalski", "Nguyen", "Garcia", "Murphy", "Haddad",
  "Johansson", "Rossi", "Adeyemi", "Levine", "Castillo", "O'Brien", "Moreau", "Tanaka", "Silva", "Quinn",
];
const FIRST = ["Ana", "Luis", "Mei", "Ifeoma", "Ravi", "Jan", "Tom", "Rosa", "Sean", "Omar", "Ida", "Marco"];
const COMPANIES = [
  "Metro Builders", "Skyline", "Harbor Contracting", "Tower Cranes", "Atlas Steel", "Greenpoint Landing",
  "Hudson Street Development", "Crescent Harbor", "Riverside Federal Builders", "Gotham Crest Builders",
];
const SUFFIX = ["LLC", "Inc.", "Corp.", "Associates LLC", "Realty Holdings LLC"];
const COUNTIES = ["Kings", "Queens", "New York", "Bronx", "Richmond", "Westchester", "Nassau", "Suffolk"];

function rng(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pick = (random, list) => list[Math.floor(random() * list.length)];
const two = (n) => String(n).padStart(2, "0");

/** `count` case list records: ~4 % hot, ~3 % undated, dates of loss 2015–2025. */
export function syntheticCases(count, seed = 7) {
  const random = rng(seed);
  const cases = [];
  for (let i = 1; i <= count; i += 1) {
    const surname = pick(random, SURNAMES);
    const company = `${pick(random, COMPANIES)} ${pick(random, SUFFIX)}`;
    const county = pick(random, COUNTIES);
    const year = 2015 + Math.floor(random() * 11);
    const undated = random() < 0.03;
    const upper = random() < 0.3;
    const caption = `${upper ? surname.toUpperCase() : surname} v. ${company}`;
    const record = {
      id: i,
      case_caption: caption,
      claimant_name: `${pick(random, FIRST)} ${surname}`,
      nyscef_index_number: `${150000 + i}/${year + 1}`,
      court: `Supreme Court of the State of New York, County of ${county}`,
      county,
      operating_entity: company,
      accident_date: undated
        ? null
        : `${year}-${two(1 + Math.floor(random() * 12))}-${two(1 + Math.floor(random() * 28))}`,
      doc_count: Math.floor(random() * 40),
      docket_entry_count: Math.floor(random() * 60),
      last_docket_count: 0,
      defense_firm: "Castellano Brandt Kessler LLP",
    };
    if (random() < 0.04) record.is_priority = true;
    cases.push(record);
  }
  return cases;
}

/** Unread counts for every seventh case. */
export function syntheticUnread(cases) {
  const counts = {};
  for (const record of cases) if (record.id % 7 === 0) counts[String(record.id)] = 1 + (record.id % 3);
  return { counts };
}
