-- What version 1.1 has that 1.0 has not, in the install script and the
-- update script alike.

-- The value functions with how an ambiguous number (one that reads both as
-- an old number and as today's mobile one) is taken: 'old', 'mobile' or
-- 'report', as prevod's --ambiguous-as-old and --ambiguous-as-mobile, or
-- neither, take it: prevod(telefon, ambiguous => 'old').
CREATE FUNCTION prevod(value text, ambiguous text) RETURNS text
  AS 'MODULE_PATHNAME', 'prevod'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION prevod_e164(value text, ambiguous text) RETURNS text
  AS 'MODULE_PATHNAME', 'prevod_e164'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION prevod_outcome(value text, ambiguous text) RETURNS text
  AS 'MODULE_PATHNAME', 'prevod_outcome'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION prevod_reason(value text, ambiguous text) RETURNS text
  AS 'MODULE_PATHNAME', 'prevod_reason'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Every role that may call the functions reads the table.
GRANT SELECT ON prevod_table TO PUBLIC;

-- What each costs the planner, against a built-in function of a text such as
-- lower(), which costs 1 (docs/benchmarks.md).
ALTER FUNCTION prevod(text) COST 3;
ALTER FUNCTION prevod_e164(text) COST 3;
ALTER FUNCTION prevod_outcome(text) COST 3;
ALTER FUNCTION prevod_reason(text) COST 3;
ALTER FUNCTION prevod(text, text) COST 3;
ALTER FUNCTION prevod_e164(text, text) COST 3;
ALTER FUNCTION prevod_outcome(text, text) COST 3;
ALTER FUNCTION prevod_reason(text, text) COST 3;
ALTER FUNCTION prevod_texts(text, text) COST 5;

COMMENT ON FUNCTION prevod(text) IS
  'The value with each old number in it converted to the numbering of 1 July 2001, every other byte kept (''0814/20001'' -> ''037 6320001''); every other value exactly as given';
COMMENT ON FUNCTION prevod_e164(text) IS
  'The number in E.164 (''+421376320001'') where the value is one old, new or mobile number; NULL for any other value';
COMMENT ON FUNCTION prevod_outcome(text) IS
  'converted, already-new, mobile, ambiguous, foreign, unknown or unreadable: the words of prevod''s summary';
COMMENT ON FUNCTION prevod_reason(text) IS
  'Why the value did not convert (''unknown prefix'', ''letters'', ''ambiguous: ...''); NULL for converted, already-new, mobile and foreign';
COMMENT ON FUNCTION prevod(text, text) IS
  'prevod(value) with an ambiguous number taken as ambiguous says: ''old'' converts it, ''mobile'' leaves it as today''s mobile, ''report'' leaves it reported';
COMMENT ON FUNCTION prevod_e164(text, text) IS
  'prevod_e164(value) with an ambiguous number taken as ambiguous says: ''old'', ''mobile'' or ''report''';
COMMENT ON FUNCTION prevod_outcome(text, text) IS
  'prevod_outcome(value) with an ambiguous number taken as ambiguous says: ''old'', ''mobile'' or ''report''';
COMMENT ON FUNCTION prevod_reason(text, text) IS
  'prevod_reason(value) with an ambiguous number taken as ambiguous says: ''old'', ''mobile'' or ''report''';
COMMENT ON TYPE prevod_texts IS
  'The five texts of the window, named as prevod --json names them';
COMMENT ON FUNCTION prevod_texts(text, text) IS
  'The five texts of the window for an old prefix and a local number, as prevod --json gives them';
COMMENT ON FUNCTION prevod_table() IS
  'The renumbering table as rows, as prevod --table writes it';
COMMENT ON VIEW prevod_table IS
  'The renumbering table: old prefix, old district (UTO), new prefix, new district, places called at the local rate';
