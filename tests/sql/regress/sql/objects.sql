-- The extension's objects: their properties, comments and privileges, the
-- same installed as 1.1 and updated from 1.0; what the update says of the
-- indexes, generated columns, constraints and materialized views over the
-- functions; a database owner who is no superuser, and an ordinary role.

-- Every object of the extension, one line each, as a function of the
-- session (pg_temp) made in each database from this text.
SELECT $describe$
CREATE FUNCTION pg_temp.described() RETURNS SETOF text LANGUAGE sql AS $f$
  WITH member AS (
    SELECT d.classid, d.objid FROM pg_depend d JOIN pg_extension e ON e.oid = d.refobjid
    WHERE d.refclassid = 'pg_extension'::regclass AND e.extname = 'precislovanie'
      AND d.deptype = 'e')
  SELECT format('function %s %s%s parallel %s cost %s rows %s: %s', p.oid::regprocedure,
                p.provolatile, CASE WHEN p.proisstrict THEN ' strict' ELSE '' END,
                p.proparallel, p.procost, p.prorows,
                coalesce(obj_description(p.oid, 'pg_proc'), '(no comment)'))
  FROM member m JOIN pg_proc p ON m.classid = 'pg_proc'::regclass AND p.oid = m.objid
  UNION ALL
  SELECT format('view %s %s: %s', c.oid::regclass, coalesce(c.relacl::text, '(no grant)'),
                coalesce(obj_description(c.oid, 'pg_class'), '(no comment)'))
  FROM member m JOIN pg_class c ON m.classid = 'pg_class'::regclass AND c.oid = m.objid
  UNION ALL
  SELECT format('type %s: %s', t.oid::regtype,
                coalesce(obj_description(t.oid, 'pg_type'), '(no comment)'))
  FROM member m JOIN pg_type t ON m.classid = 'pg_type'::regclass AND t.oid = m.objid
  ORDER BY 1
$f$
$describe$ AS describe \gset

-- Installed as 1.1.
CREATE EXTENSION precislovanie;
SELECT extversion FROM pg_extension WHERE extname = 'precislovanie';
:describe;
SELECT pg_temp.described();
SELECT md5(string_agg(d, E'\n')) AS fresh FROM pg_temp.described() d \gset

-- Installed as 1.0 (the released script), with what a table keeps of its
-- answers, then updated.
CREATE DATABASE precislovanie_update;
\c precislovanie_update
CREATE EXTENSION precislovanie VERSION '1.0';
CREATE TABLE kontakty(id int, telefon text CHECK (prevod_outcome(telefon) <> 'unknown'),
  novy text GENERATED ALWAYS AS (prevod(telefon)) STORED);
CREATE INDEX kontakty_e164 ON kontakty (prevod_e164(telefon));
CREATE INDEX kontakty_id ON kontakty (id);
CREATE MATERIALIZED VIEW prevedene AS SELECT prevod(telefon) AS telefon FROM kontakty;
INSERT INTO kontakty VALUES (1, '0814/20001');
SELECT has_table_privilege('public', 'prevod_table', 'SELECT') AS public_reads_the_table;
\set VERBOSITY default
ALTER EXTENSION precislovanie UPDATE;
\set VERBOSITY terse
SELECT extversion FROM pg_extension WHERE extname = 'precislovanie';
:describe;
SELECT md5(string_agg(d, E'\n')) = :'fresh' AS as_installed_anew FROM pg_temp.described() d;
-- What the notice asks for runs.
REINDEX INDEX kontakty_e164;
UPDATE kontakty SET telefon = telefon;
ALTER TABLE kontakty DROP CONSTRAINT kontakty_telefon_check,
  ADD CONSTRAINT kontakty_telefon_check CHECK ((prevod_outcome(telefon) <> 'unknown'::text));
REFRESH MATERIALIZED VIEW prevedene;
SELECT * FROM kontakty, prevedene;
\c contrib_regression
DROP DATABASE precislovanie_update;

-- A database owner who is no superuser creates the extension (it is
-- trusted), updates and drops it, and reads the table; the objects are the
-- bootstrap superuser's, so the owner cannot move them to another schema.
-- An ordinary role calls every function and reads the table.
CREATE ROLE precislovanie_owner LOGIN;
CREATE ROLE precislovanie_user LOGIN;
CREATE DATABASE precislovanie_owned OWNER precislovanie_owner;
\c precislovanie_owned precislovanie_owner
CREATE EXTENSION precislovanie;
SELECT count(*) FROM prevod_table;
CREATE SCHEMA elsewhere;
ALTER EXTENSION precislovanie SET SCHEMA elsewhere;
-- It goes into another schema when created there.
DROP EXTENSION precislovanie;
CREATE EXTENSION precislovanie SCHEMA elsewhere;
SELECT elsewhere.prevod('0814 20001');
DROP EXTENSION precislovanie;
CREATE EXTENSION precislovanie VERSION '1.0';
ALTER EXTENSION precislovanie UPDATE;
\c precislovanie_owned precislovanie_user
SELECT prevod('0814 20001'), prevod_e164('0814 20001'), prevod_outcome('0814 20001'),
  prevod_reason('0999 1'), (prevod_texts('0814', '20001'))."NewPrefix";
SELECT count(*) FROM prevod_table;
\c contrib_regression postgres
DROP DATABASE precislovanie_owned;
DROP ROLE precislovanie_owner;
DROP ROLE precislovanie_user;
