-- One row per user action that wrote, so that an action repeated after a
-- lost link is applied once. The action's transaction inserts its token
-- first and writes the outcome (a receipt number, a new member's id) last:
-- after the link drops, the repeated run either inserts the token (the
-- first run never committed) or meets the duplicate key and returns the
-- outcome the first run committed.
--
-- The key is random (a UUID's 16 bytes), never typed by anyone. Rows older
-- than 30 days are removed at each union's login; the union column lets
-- that prune, like every other statement, stay within the union.

USE SOCIOS2;

CREATE TABLE IF NOT EXISTS SOCIOS2.`TokensEscrita` (
    `token` BINARY(16) NOT NULL,
    `codstr` CHAR(4) NOT NULL,
    `time` DATETIME NOT NULL,
    `resultado` VARCHAR(64) NOT NULL DEFAULT '',
    PRIMARY KEY (`token`),
    KEY ix_tokens_union_time (`codstr`, `time`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
