-- The functions of the precislovanie extension; their code is in
-- precislovanie.so. All are pure: the same value gives the same answer in any
-- database and session, so they may be used in indexes, generated columns and
-- CHECK constraints, and run in parallel workers.
\echo Use "CREATE EXTENSION precislovanie" to load this file. \quit

-- The value with an old number converted to the new national form
-- ('0814/20001' -> '037 6320001', blanks around it kept); every other value
-- exactly as given.
CREATE FUNCTION prevod(value text) RETURNS text
  AS 'MODULE_PATHNAME', 'prevod'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The number in E.164 ('+421376320001') for an old, a new or a mobile
-- number; NULL for any other value.
CREATE FUNCTION prevod_e164(value text) RETURNS text
  AS 'MODULE_PATHNAME', 'prevod_e164'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- converted, already-new, mobile, unknown or unreadable.
CREATE FUNCTION prevod_outcome(value text) RETURNS text
  AS 'MODULE_PATHNAME', 'prevod_outcome'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Why a value did not convert ('unknown prefix', 'letters', ...); NULL for
-- converted, already-new and mobile.
CREATE FUNCTION prevod_reason(value text) RETURNS text
  AS 'MODULE_PATHNAME', 'prevod_reason'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The five texts of the window for a prefix and a local number.
CREATE TYPE prevod_texts AS (
  "OldUtoLine" text,
  "NewUtoLine" text,
  "NewPrefix" text,
  "NewLocalNumber" text,
  "InfoLine" text
);
CREATE FUNCTION prevod_texts(prefix text, local text) RETURNS prevod_texts
  AS 'MODULE_PATHNAME', 'prevod_texts'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The renumbering table, as prevod --table writes it.
CREATE FUNCTION prevod_table()
  RETURNS TABLE ("OldPrefix" text, "OldUto" text, "NewPrefix" text, "NewUto" text,
                 "LocalCalls" text)
  AS 'MODULE_PATHNAME', 'prevod_table'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 46;
CREATE VIEW prevod_table AS SELECT * FROM prevod_table();
