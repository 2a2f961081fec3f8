-- Stored functions the program calls. Each one is dropped and created again,
-- so a later migration can redefine it with the same pattern.
--
-- SQL SECURITY INVOKER: they run with the caller's rights (the application
-- account has them on SOCIOS2), so they do not depend on the account that
-- happened to run the migration still existing on the server.
--
-- A function keeps the sql_mode it was created under; this is the program's.
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ERROR_FOR_DIVISION_BY_ZERO';

USE SOCIOS2;

DELIMITER //

-- Union codes reach the functions in two shapes: bare numbers
-- ("select incRecS(2151) recibo", where 0123 arrives as 123) and quoted text
-- ("select proxMatricula(\"2151\") maior"). Both become the four-character
-- code of the tables; a longer text is left alone so it matches nothing
-- instead of being cut into another union's code.
DROP FUNCTION IF EXISTS qvCodStr//
CREATE FUNCTION qvCodStr(p_cod VARCHAR(20)) RETURNS CHAR(4) CHARSET utf8mb4
    DETERMINISTIC NO SQL SQL SECURITY INVOKER
BEGIN
    DECLARE c VARCHAR(20) DEFAULT TRIM(p_cod);
    IF c IS NULL OR CHAR_LENGTH(c) > 4 THEN
        RETURN NULL;
    END IF;
    RETURN LPAD(c, 4, '0');
END//

-- incRecS(union code): the number of a new exit receipt (and of an entry
-- receipt when Config.mesmo is set; the program chooses, not this function).
-- Returns the union's current Config.reciboS and leaves the counter one
-- higher. The read and the increment are the same UPDATE: LAST_INSERT_ID(expr)
-- hands the written value back to this connection only, and the row lock
-- makes a concurrent caller wait for the new value, so two calls never get
-- the same number and none is skipped. The caller's own LAST_INSERT_ID() is
-- restored when the function returns, so "SELECT LAST_INSERT_ID()" after the
-- receipt's insert still reads the receipt's id.
-- A union without a Config row gets NULL and no counter moves.
DROP FUNCTION IF EXISTS incRecS//
CREATE FUNCTION incRecS(p_cod VARCHAR(20)) RETURNS INT
    NOT DETERMINISTIC MODIFIES SQL DATA SQL SECURITY INVOKER
BEGIN
    DECLARE c CHAR(4) DEFAULT qvCodStr(p_cod);
    UPDATE Config SET reciboS = LAST_INSERT_ID(reciboS + 1)
     WHERE codstr = c;
    IF ROW_COUNT() = 0 THEN
        RETURN NULL;
    END IF;
    RETURN LAST_INSERT_ID() - 1;
END//

-- incRecE(union code): the same for entry receipts and Config.reciboE.
DROP FUNCTION IF EXISTS incRecE//
CREATE FUNCTION incRecE(p_cod VARCHAR(20)) RETURNS INT
    NOT DETERMINISTIC MODIFIES SQL DATA SQL SECURITY INVOKER
BEGIN
    DECLARE c CHAR(4) DEFAULT qvCodStr(p_cod);
    UPDATE Config SET reciboE = LAST_INSERT_ID(reciboE + 1)
     WHERE codstr = c;
    IF ROW_COUNT() = 0 THEN
        RETURN NULL;
    END IF;
    RETURN LAST_INSERT_ID() - 1;
END//

-- proxMatricula(union code): the registration number proposed for a new
-- member, as text: one more than the greatest numeric matricula among the
-- union's members of every status (a removed member's number is not given
-- again), '1' for a union without any. Registration numbers typed with
-- letters or punctuation are not numbers and are skipped.
-- Each call reserves its number in MatriculaSeq, so two workstations
-- creating members at the same moment are never offered the same number;
-- a proposal that is abandoned leaves its number unused.
CREATE TABLE IF NOT EXISTS MatriculaSeq (
    codstr CHAR(4) NOT NULL PRIMARY KEY,
    ultimo BIGINT UNSIGNED NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci//

DROP FUNCTION IF EXISTS proxMatricula//
CREATE FUNCTION proxMatricula(p_cod VARCHAR(20)) RETURNS VARCHAR(20) CHARSET utf8mb4
    NOT DETERMINISTIC MODIFIES SQL DATA SQL SECURITY INVOKER
BEGIN
    DECLARE c CHAR(4) DEFAULT qvCodStr(p_cod);
    DECLARE maior BIGINT UNSIGNED DEFAULT NULL;
    IF c IS NULL THEN
        RETURN NULL;
    END IF;
    SET maior = (
        SELECT MAX(CAST(matricula AS UNSIGNED))
          FROM DADOS
         WHERE cod = c
           AND matricula REGEXP '^[0-9]+$');
    -- One statement takes the row's exclusive lock at once, so concurrent
    -- callers queue instead of deadlocking, and each sees the other's number.
    INSERT INTO MatriculaSeq (codstr, ultimo)
    VALUES (c, LAST_INSERT_ID(IFNULL(maior, 0) + 1))
    ON DUPLICATE KEY UPDATE ultimo = LAST_INSERT_ID(GREATEST(ultimo, IFNULL(maior, 0)) + 1);
    RETURN CAST(LAST_INSERT_ID() AS CHAR);
END//

-- ePraTer(member id): how many monthly dues the member should have paid by
-- now: the months from the month of joining to the current month, both
-- counted. The joining date is DADOS.associacao; when it was never given
-- (NULL, or the empty-date sentinel 1899-12-30, or anything before 1900) the
-- month the member was registered (cadastro) stands in. A joining date in a
-- later month gives 0, never a negative number; an unknown member or a NULL
-- id gives 0. The good-standing rule compares this with the number of live
-- dues rows plus the union's grace months.
DROP FUNCTION IF EXISTS ePraTer//
CREATE FUNCTION ePraTer(p_id BIGINT) RETURNS INT
    NOT DETERMINISTIC READS SQL DATA SQL SECURITY INVOKER
BEGIN
    DECLARE desde DATE DEFAULT NULL;
    DECLARE n INT;
    IF p_id IS NULL THEN
        RETURN 0;
    END IF;
    SET desde = (
        SELECT CASE WHEN associacao IS NULL OR associacao < '1900-01-01'
                    THEN DATE(cadastro)
                    ELSE associacao END
          FROM DADOS
         WHERE id = p_id);
    IF desde IS NULL OR desde < '1900-01-01' THEN
        RETURN 0;
    END IF;
    SET n = (YEAR(CURDATE()) - YEAR(desde)) * 12 + MONTH(CURDATE()) - MONTH(desde) + 1;
    RETURN GREATEST(n, 0);
END//

DELIMITER ;
