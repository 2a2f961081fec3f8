-- The audit log made tamper-evident, one chain per union.
--
-- Each entry written from now on carries its place in its union's chain
-- (elo: 1, 2, 3 ...) and a SHA-256 over its own fields and the previous
-- entry's hash (hashElo); the program computes both (app/auditchain.h).
-- LogCadeia holds each union's head: the last place and hash. Every write
-- locks the union's head row and moves it in the same transaction as the
-- entry, so two workstations never fork the chain; on a Galera cluster two
-- nodes moving one head conflict at commit and one of them runs again.
-- The head also shows when the last entries were deleted.
--
-- Entries written before this migration keep NULL in both columns and are
-- left as they are: the chain starts after them.
--
-- The unique key makes a second entry with one place impossible and lets
-- the verifier walk a union's chain in order from the index. Safe to run
-- again.

USE SOCIOS2;

ALTER TABLE SOCIOS2.`Log`
    ADD COLUMN IF NOT EXISTS `elo` BIGINT NULL DEFAULT NULL,
    ADD COLUMN IF NOT EXISTS `hashElo` BINARY(32) NULL DEFAULT NULL;

ALTER TABLE SOCIOS2.`Log`
    ADD UNIQUE INDEX IF NOT EXISTS ux_log_str_elo (`codstr`, `elo`);

CREATE TABLE IF NOT EXISTS SOCIOS2.`LogCadeia` (
    `codstr`  CHAR(4)    NOT NULL,
    `elo`     BIGINT     NOT NULL DEFAULT 0,
    `hashElo` BINARY(32) NOT NULL,
    PRIMARY KEY (`codstr`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Every union known now starts its chain at place 0 with the zero hash, so
-- its workstations never race to create the head. A union added later gets
-- its head with its first entry.
INSERT IGNORE INTO SOCIOS2.`LogCadeia` (`codstr`, `elo`, `hashElo`)
    SELECT `codstr`, 0, UNHEX(REPEAT('00', 32)) FROM SOCIOS2.`Config`;
