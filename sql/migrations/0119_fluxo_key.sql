-- The cash-flow lines get a primary key: the union and the line's place.
--
-- A rebuild deletes the union's lines and writes them again; with the
-- union leading the clustered key that delete is a range of the union's own
-- rows instead of a walk through every union's lines, and the new lines are
-- appended in key order. A table without a primary key also cannot run on a
-- replicated cluster.
--
-- The secondary index on the report's columns goes: the lines are read
-- back sorted on the name as well, which it cannot give, and keeping it up
-- to date cost a rebuild about as much as writing the lines themselves.
--
-- Lines written before places were kept all carry place 0: every union's
-- lines are numbered again in the report's order first (a scratch row
-- number tells equal lines apart), so no line is lost to the new key.
--
-- Safe to run again.

USE SOCIOS2;

ALTER TABLE Fluxo
    ADD COLUMN IF NOT EXISTS `qvLinha` BIGINT NOT NULL AUTO_INCREMENT UNIQUE;

UPDATE Fluxo f
JOIN (SELECT `qvLinha`,
             ROW_NUMBER() OVER (PARTITION BY `codStr`
                                ORDER BY `Caixa`, `Data`, `ID`, `ES`, `Nome`, `Ordem`, `qvLinha`) - 1 AS n
      FROM Fluxo) r USING (`qvLinha`)
SET f.`Ordem` = r.n;

ALTER TABLE Fluxo
    DROP COLUMN IF EXISTS `qvLinha`,
    DROP INDEX IF EXISTS `ix_fluxo_str`,
    ADD PRIMARY KEY IF NOT EXISTS (`codStr`, `Ordem`);

-- The journal's work lines get a key of their own for the same reason; the
-- journal reads them by union and date, never by this number.
ALTER TABLE Fluxo1
    ADD COLUMN IF NOT EXISTS `idLinha` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST;
