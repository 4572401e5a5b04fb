// Parses each statement of a file as Transact-SQL; statements are separated
// by a line holding only "GO". Prints one line per statement that fails, how
// often each known construct was met, and a closing count; exits non-zero
// when any failed.
//
// The parser does not know every construct of T-SQL. Those the desk uses are
// listed here, each with the narrower rule that checks it instead: the
// construct must have exactly the form below, and the statement without it
// must parse.
import fs from 'fs';
import pkg from 'node-sql-parser';

const { Parser } = pkg;
const parser = new Parser();
const known = [
  {
    name: 'IF @@ROWCOUNT = 0 <statement>',
    why: 'the parser has no IF; the counter batches insert the first number only when the update found no row',
    pattern: /^IF @@ROWCOUNT = 0 (?=INSERT INTO )/gm,
  },
  {
    name: "LIKE <value> ESCAPE '!'",
    why: 'the parser has no ESCAPE; prefix searches escape the wildcards of typed text with "!"',
    pattern: /(?<= LIKE @\w+) ESCAPE '!'/g,
  },
  {
    name: 'CREATE VIEW <name> AS <select>',
    why: "the parser takes a view's select list for one column; the chain's view is checked as its SELECT",
    pattern: /^CREATE VIEW \w+ AS (?=SELECT )/gm,
  },
];
const text = fs.readFileSync(process.argv[2], 'utf8');
let failed = 0;
let checked = 0;
for (const original of text.split(/^GO$/m).map((s) => s.trim()).filter(Boolean)) {
  let statement = original;
  for (const k of known) {
    const n = (statement.match(k.pattern) || []).length;
    k.count = (k.count || 0) + n;
    statement = statement.replace(k.pattern, '');
  }
  checked++;
  try {
    parser.astify(statement, { database: 'transactsql' });
  } catch (e) {
    failed++;
    console.log(`not T-SQL: ${original.replace(/\s+/g, ' ').slice(0, 400)}\n  ${e.message.slice(0, 300)}`);
  }
}
for (const k of known) console.log(`known construct "${k.name}" met ${k.count} times (${k.why})`);
console.log(`${checked} checked, ${failed} failed`);
process.exit(failed ? 1 : 0);
