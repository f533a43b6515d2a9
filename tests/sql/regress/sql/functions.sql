-- The functions' answers as docs/sql.md gives them, NULL, the texts and the
-- table, in a UTF8 database.
CREATE EXTENSION precislovanie;

SELECT prevod('0814/20001'), prevod('tel. 0814/20001, 087 400001 kl. 25'),
  prevod('+421 814 20001'), prevod('tel:+421-814-20001');

SELECT v AS value, prevod(v), prevod_e164(v), prevod_outcome(v), prevod_reason(v)
FROM (VALUES ('0814 20001'), ('037 6320001'), ('0905 123456'), ('0944 123456'),
             ('+420 2 1234 5678'), ('0999 12345'), ('0814 1'), ('n/a'), ('   '),
             ('Ján 0814 20001, 0999 12345'), (NULL)) t(v);

-- An ambiguous number as prevod takes it: reported, --ambiguous-as-old,
-- --ambiguous-as-mobile; the numbers that decide themselves alike in each.
SELECT v AS value, a AS ambiguous, prevod(v, ambiguous => a), prevod_e164(v, a),
  prevod_outcome(v, a), prevod_reason(v, a)
FROM (VALUES ('0944 123456'), ('+421 944 123456'), ('0915 123456'), ('091 5123456'),
             ('0917 123456'), ('0814 20001'), ('0872913430'), ('0963 384015')) t(v),
     (VALUES ('report'), ('old'), ('mobile')) w(a)
ORDER BY v, a;
SELECT prevod('0944 123456', NULL) IS NULL AS null_word;
SELECT prevod('0944 123456', 'new');

SELECT * FROM prevod_texts('0814', '20001');
SELECT (prevod_texts('0999', '1'))."InfoLine", prevod_texts(NULL, '1') IS NULL AS null_row;

SELECT count(*) FROM prevod_table;
SELECT * FROM prevod_table WHERE "OldPrefix" IN ('0814', '087', '07');

-- Usable where only pure functions are.
CREATE TABLE kontakty(telefon text CHECK (prevod_outcome(telefon) <> 'unknown'),
  novy text GENERATED ALWAYS AS (prevod(telefon)) STORED);
CREATE INDEX ON kontakty (prevod_e164(telefon));
INSERT INTO kontakty VALUES ('0814/20001'), ('n/a');
INSERT INTO kontakty VALUES ('0999 12345');
SELECT * FROM kontakty WHERE prevod_e164(telefon) = '+421376320001';
DROP TABLE kontakty;
DROP EXTENSION precislovanie;
