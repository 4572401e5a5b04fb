// Parses each statement of a file as Transact-SQL; statements are separated
// by a line holding only "GO". Prints one line per statement that fails and
// a closing count, and exits non-zero when any failed.
import fs from 'fs';
import pkg from 'node-sql-parser';

const { Parser } = pkg;
const parser = new Parser();
const text = fs.readFileSync(process.argv[2], 'utf8');
let failed = 0;
for (const statement of text.split(/^GO$/m).map((s) => s.trim()).filter(Boolean)) {
  try {
    parser.astify(statement, { database: 'transactsql' });
  } catch (e) {
    failed++;
    console.log(`not T-SQL: ${statement.replace(/\s+/g, ' ').slice(0, 120)}\n  ${e.message.slice(0, 300)}`);
  }
}
console.log(`checked, ${failed} failed`);
process.exit(failed ? 1 : 0);
