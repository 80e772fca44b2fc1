-- Ortelan database: 29 tables, three stored functions and the triggers that keep them, for MariaDB 10.11.
-- Load it into an empty database created with code page 1251, for example
--   CREATE DATABASE girm CHARACTER SET cp1251 COLLATE cp1251_general_ci;
-- (scripts/db/load.sh does that). The server runs with lower_case_table_names=1, because the
-- client's statements mix the case of table aliases.
--
-- Decisions the client leaves to the database:
-- * Texts are cp1251 with a case-insensitive collation; long texts (questions, answers, notes) are
--   TEXT, pictures and attached files LONGBLOB.
-- * Login names are unique without regard to letter case (the collation folds case), so
--   Lower(aname)=Lower(:aname) finds at most one account.
-- * apsw holds the salted slow hash of the password (argon2id string), hence its width.
-- * tests.try_count defaults to 3, the number of attempts the client allows.
-- * test_quests_to has a row id, so the variants of an attempt can be read in the order drawn.
-- * marks and marks_ad are unique per account and position / test link: a second plain insert
--   fails (error 1062), while INSERT ... ON DUPLICATE KEY UPDATE replaces the mark. An emptied mark
--   is NULL and keeps its row. A mark holds its position / test link by a foreign key.
-- * A test is linked to a position, and to an academic-difference discipline, once: a second link
--   fails (error 1062), which the pages explain.
-- * The client writes 0 for "nothing chosen" (a group without a speciality, a move to no group, an
--   unknown control form...) and NULL for an empty value (no course project, no mark, no start
--   date). So a column that the client fills from a choice has no foreign key; foreign keys stay on
--   links that every statement fills from a row it has just read or made (the account of personal
--   data, marks, attempts and answers; the pictures of an answer; the questions of a test), and on
--   the test of a test link and of an attempt, which must name a test that exists: a link to test 0
--   is refused (error 1452), and the test dialogs refuse to send it.
-- * Deletes: a test takes its questions (every release, with their answers and pictures) and its
--   further disciplines (test_on_dis) along. A test that is linked to a curriculum position or an
--   academic-difference discipline, or that a student has attempted (attempt log, drawn variants,
--   ticked answers), refuses its delete with error 1451, which the tests page explains.
--   A question row goes alone: its answers, pictures and older releases stay, so an older release
--   never becomes current again and the answers students ticked keep their rows. Hence answers and
--   pictures hold their question by no key; a test's delete takes them by its trigger at the end,
--   and its questions by their key. Rows that only describe their parent go with it, by the
--   triggers at the end: the files and test links of a curriculum position, the disciplines and
--   students of an academic difference, the test links of such a discipline, and the emptied
--   (NULL) marks of a position or a test link. A faculty or speciality that groups, positions,
--   academic differences or specialities still use, a group that still has students, and a
--   position or an academic-difference test link (with its discipline and difference) that holds
--   marks refuse their delete with error 1451, which the client reports.
-- * An empty start-date text of a group is stored as NULL (STR_TO_DATE makes a zero date of "").

SET NAMES utf8mb4;
SET foreign_key_checks = 0;

-- ---------------------------------------------------------------------------------------------
-- Accounts and people

CREATE TABLE privileges (
  id         INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  priv_name  VARCHAR(16)  NOT NULL,
  priv_note  VARCHAR(255) NULL
) ENGINE=InnoDB;

CREATE TABLE lock_causes (
  id     INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ctext  VARCHAR(255) NOT NULL
) ENGINE=InnoDB;

CREATE TABLE accounts_list (
  id          INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  aname       VARCHAR(64)  NOT NULL,
  apsw        VARCHAR(255) NOT NULL DEFAULT '',
  is_active   TINYINT      NOT NULL DEFAULT 1,
  id_priv     INT          NULL,
  lock_cause  VARCHAR(255) NULL,
  UNIQUE KEY uq_accounts_aname (aname),
  KEY ix_accounts_priv (id_priv),
  CONSTRAINT fk_accounts_priv FOREIGN KEY (id_priv) REFERENCES privileges (id)
) ENGINE=InnoDB;

CREATE TABLE dealership (
  id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  city  VARCHAR(128) NOT NULL,
  KEY ix_dealership_city (city)
) ENGINE=InnoDB;

CREATE TABLE accounts_info (
  ID             INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_account     INT NOT NULL,
  last_name      VARCHAR(64)  NULL,
  first_name     VARCHAR(64)  NULL,
  middle_name    VARCHAR(64)  NULL,
  email          VARCHAR(128) NULL,
  phones         VARCHAR(128) NULL,
  home_address   VARCHAR(255) NULL,
  contract       VARCHAR(64)  NULL,
  id_dealership  INT          NULL,
  KEY ix_accounts_info_account (id_account),
  CONSTRAINT fk_accounts_info_account FOREIGN KEY (id_account) REFERENCES accounts_list (id) ON DELETE CASCADE,
  CONSTRAINT fk_accounts_info_dealership FOREIGN KEY (id_dealership) REFERENCES dealership (id)
) ENGINE=InnoDB;

CREATE TABLE faculties (
  id         INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  fname      VARCHAR(255) NOT NULL,
  id_parent  INT NULL,
  KEY ix_faculties_parent (id_parent)
) ENGINE=InnoDB;

CREATE TABLE `groups` (
  id          INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  gname       VARCHAR(64) NOT NULL,
  id_faculty  INT NULL,
  cdate       DATE NULL,
  KEY ix_groups_faculty (id_faculty)
) ENGINE=InnoDB;

CREATE TABLE group_struct (
  id_account  INT NOT NULL,
  id_group    INT NOT NULL,
  KEY ix_group_struct_account (id_account),
  KEY ix_group_struct_group (id_group),
  CONSTRAINT fk_group_struct_account FOREIGN KEY (id_account) REFERENCES accounts_list (id) ON DELETE CASCADE
) ENGINE=InnoDB;

-- One row per sign-in. The sign-out statement "UPDATE log_accounts SET id=:id WHERE id=:id1"
-- changes no value; the trigger below stamps logout_time when it touches the row.
CREATE TABLE log_accounts (
  id           INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_account   INT NOT NULL,
  login_time   TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  logout_time  DATETIME NULL DEFAULT NULL,
  KEY ix_log_accounts_account (id_account),
  CONSTRAINT fk_log_accounts_account FOREIGN KEY (id_account) REFERENCES accounts_list (id)
) ENGINE=InnoDB;

-- ---------------------------------------------------------------------------------------------
-- Curriculum

CREATE TABLE disciplines (
  id     INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dname  VARCHAR(255) NOT NULL,
  KEY ix_disciplines_dname (dname)
) ENGINE=InnoDB;

CREATE TABLE mark_types (
  id      INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  mname   VARCHAR(64) NOT NULL,
  is_num  TINYINT NOT NULL DEFAULT 1
) ENGINE=InnoDB;

CREATE TABLE discipline_to (
  id             INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_faculty     INT NOT NULL,
  `session`      INT NOT NULL DEFAULT 1,
  gr_num         INT NULL,
  id_discipline  INT NOT NULL,
  project        TINYINT NULL DEFAULT NULL,
  id_mark_type   INT NULL,
  KEY ix_discipline_to_faculty (id_faculty, `session`),
  KEY ix_discipline_to_discipline (id_discipline)
) ENGINE=InnoDB;

CREATE TABLE discipline_attach (
  id                INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_discipline_to  INT NOT NULL,
  attach_name       VARCHAR(255) NULL,
  attach_fname      VARCHAR(255) NULL,
  attach_size       BIGINT NULL,
  attach_body       LONGBLOB NULL,
  attach_date       DATE NULL,
  KEY ix_discipline_attach_to (id_discipline_to)
) ENGINE=InnoDB;

CREATE TABLE marks (
  mark              INT NULL,
  id_account        INT NOT NULL,
  id_discipline_to  INT NOT NULL,
  UNIQUE KEY uq_marks (id_account, id_discipline_to),
  KEY ix_marks_discipline_to (id_discipline_to),
  CONSTRAINT fk_marks_account FOREIGN KEY (id_account) REFERENCES accounts_list (id),
  CONSTRAINT fk_marks_discipline_to FOREIGN KEY (id_discipline_to) REFERENCES discipline_to (id)
) ENGINE=InnoDB;

CREATE TABLE acad_dif_list (
  id          INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_faculty  INT NOT NULL,
  adname      VARCHAR(255) NOT NULL,
  KEY ix_acad_dif_list_faculty (id_faculty)
) ENGINE=InnoDB;

CREATE TABLE acad_dif_content (
  id             INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_acad_dif    INT NOT NULL,
  id_discipline  INT NOT NULL,
  id_mark_type   INT NULL,
  KEY ix_acad_dif_content_ad (id_acad_dif)
) ENGINE=InnoDB;

CREATE TABLE acad_dif_to (
  id           INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_acad_dif  INT NOT NULL,
  id_account   INT NOT NULL,
  KEY ix_acad_dif_to_ad (id_acad_dif),
  KEY ix_acad_dif_to_account (id_account)
) ENGINE=InnoDB;

-- ---------------------------------------------------------------------------------------------
-- Tests and attempts

CREATE TABLE tests (
  id             INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  test_name      VARCHAR(255) NOT NULL DEFAULT '',
  test_note      TEXT NULL,
  qcount         INT NOT NULL DEFAULT 0,
  test_time      INT NOT NULL DEFAULT 0,
  try_count      INT NOT NULL DEFAULT 3,
  id_discipline  INT NULL,
  KEY ix_tests_discipline (id_discipline)
) ENGINE=InnoDB;

CREATE TABLE test_on_dis (
  id_test        INT NOT NULL,
  id_discipline  INT NOT NULL,
  PRIMARY KEY (id_test, id_discipline),
  CONSTRAINT fk_test_on_dis_test FOREIGN KEY (id_test) REFERENCES tests (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE test_quests (
  id            INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_test       INT NOT NULL,
  qtext         TEXT NULL,
  gr_num        INT NOT NULL DEFAULT 1,
  next_release  INT NULL,
  KEY ix_test_quests_test (id_test, next_release),
  KEY ix_test_quests_next (next_release),
  CONSTRAINT fk_test_quests_test FOREIGN KEY (id_test) REFERENCES tests (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE test_quests_img (
  id        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_quest  INT NOT NULL,
  img       LONGBLOB NULL,
  letter    INT NOT NULL DEFAULT 1,
  KEY ix_test_quests_img_quest (id_quest)
) ENGINE=InnoDB;

CREATE TABLE tq_answers (
  id        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_quest  INT NOT NULL,
  atext     TEXT NULL,
  is_true   TINYINT NOT NULL DEFAULT 0,
  KEY ix_tq_answers_quest (id_quest)
) ENGINE=InnoDB;

CREATE TABLE tq_answers_img (
  id         INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_answer  INT NOT NULL,
  img        LONGBLOB NULL,
  letter     INT NOT NULL DEFAULT 1,
  KEY ix_tq_answers_img_answer (id_answer),
  CONSTRAINT fk_tq_answers_img_answer FOREIGN KEY (id_answer) REFERENCES tq_answers (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE test_to (
  id                INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_discipline_to  INT NOT NULL,
  id_test           INT NOT NULL,
  UNIQUE KEY uq_test_to (id_discipline_to, id_test),
  KEY ix_test_to_test (id_test),
  CONSTRAINT fk_test_to_test FOREIGN KEY (id_test) REFERENCES tests (id)
) ENGINE=InnoDB;

CREATE TABLE test_to_ad (
  id                   INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_acad_dif_content  INT NOT NULL,
  id_test              INT NOT NULL,
  UNIQUE KEY uq_test_to_ad (id_acad_dif_content, id_test),
  KEY ix_test_to_ad_test (id_test),
  CONSTRAINT fk_test_to_ad_test FOREIGN KEY (id_test) REFERENCES tests (id)
) ENGINE=InnoDB;

CREATE TABLE marks_ad (
  mark           INT NULL,
  id_account     INT NOT NULL,
  id_test_to_ad  INT NOT NULL,
  UNIQUE KEY uq_marks_ad (id_account, id_test_to_ad),
  KEY ix_marks_ad_test_to_ad (id_test_to_ad),
  CONSTRAINT fk_marks_ad_account FOREIGN KEY (id_account) REFERENCES accounts_list (id),
  CONSTRAINT fk_marks_ad_test_to_ad FOREIGN KEY (id_test_to_ad) REFERENCES test_to_ad (id)
) ENGINE=InnoDB;

CREATE TABLE test_quests_to (
  id              INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_test_quests  INT NOT NULL,
  id_account      INT NOT NULL,
  try_num         INT NOT NULL,
  KEY ix_test_quests_to_account (id_account, try_num),
  KEY ix_test_quests_to_quest (id_test_quests),
  CONSTRAINT fk_test_quests_to_account FOREIGN KEY (id_account) REFERENCES accounts_list (id)
) ENGINE=InnoDB;

CREATE TABLE log_test_passing (
  id          INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_account  INT NOT NULL,
  id_test     INT NOT NULL,
  try_num     INT NOT NULL DEFAULT 0,
  tdate       DATETIME NULL,
  KEY ix_log_test_passing (id_test, id_account),
  KEY ix_log_test_passing_account (id_account),
  CONSTRAINT fk_log_test_passing_account FOREIGN KEY (id_account) REFERENCES accounts_list (id),
  CONSTRAINT fk_log_test_passing_test FOREIGN KEY (id_test) REFERENCES tests (id)
) ENGINE=InnoDB;

CREATE TABLE test_answers_from (
  id             INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_answer      INT NOT NULL,
  try_num        INT NOT NULL,
  id_account     INT NOT NULL,
  id_test_to     INT NULL,
  id_test_to_ad  INT NULL,
  KEY ix_test_answers_from_account (id_account, try_num),
  KEY ix_test_answers_from_answer (id_answer),
  CONSTRAINT fk_test_answers_from_answer FOREIGN KEY (id_answer) REFERENCES tq_answers (id),
  CONSTRAINT fk_test_answers_from_account FOREIGN KEY (id_account) REFERENCES accounts_list (id),
  CONSTRAINT ck_test_answers_from_link CHECK (id_test_to IS NULL OR id_test_to_ad IS NULL)
) ENGINE=InnoDB;

SET foreign_key_checks = 1;

-- ---------------------------------------------------------------------------------------------
-- Stored functions. Their bodies read ordinary data, so a test steers them through the rows of
-- its own fresh database (a group's start date, the academic differences of an account).

DELIMITER //

-- The student's current term: half-years since the start date (cdate) of the student's group,
-- counted from 1; NULL for an account without a group.
CREATE FUNCTION ses_num(p_account INT) RETURNS INT
  READS SQL DATA
BEGIN
  DECLARE v_start DATE DEFAULT NULL;
  SELECT MIN(g.cdate) INTO v_start
    FROM group_struct gs JOIN `groups` g ON g.id = gs.id_group
   WHERE gs.id_account = p_account;
  IF v_start IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN GREATEST(1, TIMESTAMPDIFF(MONTH, v_start, CURDATE()) DIV 6 + 1);
END //

-- Greater than 0 when the study calendar lets the account take a test now: an active account in
-- a group that has already started. 0 otherwise; NULL for an unknown account.
CREATE FUNCTION check_ses_access(p_account INT) RETURNS INT
  READS SQL DATA
BEGIN
  DECLARE v_active INT DEFAULT NULL;
  SELECT is_active INTO v_active FROM accounts_list WHERE id = p_account;
  IF v_active IS NULL THEN
    RETURN NULL;
  END IF;
  IF v_active <> 1 THEN
    RETURN 0;
  END IF;
  RETURN (SELECT COUNT(*)
            FROM group_struct gs JOIN `groups` g ON g.id = gs.id_group
           WHERE gs.id_account = p_account AND g.cdate IS NOT NULL AND g.cdate <= CURDATE());
END //

-- The number of academic-difference disciplines assigned to the account.
CREATE FUNCTION check_acad_dif(p_account INT) RETURNS INT
  READS SQL DATA
BEGIN
  RETURN (SELECT COUNT(*)
            FROM acad_dif_to adt JOIN acad_dif_content adc ON adc.id_acad_dif = adt.id_acad_dif
           WHERE adt.id_account = p_account);
END //

CREATE TRIGGER log_accounts_touch BEFORE UPDATE ON log_accounts FOR EACH ROW
BEGIN
  SET NEW.logout_time = NOW();
END //

-- ---------------------------------------------------------------------------------------------
-- Start dates: STR_TO_DATE gives the zero date for an empty text (NULL for other non-dates), and
-- the group page sends the date field's text as it stands; an empty field means "no date".

CREATE TRIGGER groups_no_zero_date_ins BEFORE INSERT ON `groups` FOR EACH ROW
BEGIN
  IF NEW.cdate = '0000-00-00' THEN
    SET NEW.cdate = NULL;
  END IF;
END //

CREATE TRIGGER groups_no_zero_date_upd BEFORE UPDATE ON `groups` FOR EACH ROW
BEGIN
  IF NEW.cdate = '0000-00-00' THEN
    SET NEW.cdate = NULL;
  END IF;
END //

-- ---------------------------------------------------------------------------------------------
-- Deletes. A faculty or speciality in use refuses its delete with the error a foreign key would
-- give (1451), which the faculty page explains to the user; the columns that refer to it may hold
-- 0 for "none", so no foreign key can say it. Like a foreign key, the rule is off while
-- foreign_key_checks is 0 (loading a dump, clearing a database).

CREATE TRIGGER faculties_in_use BEFORE DELETE ON faculties FOR EACH ROW
BEGIN
  IF @@foreign_key_checks = 1 AND (EXISTS (SELECT 1 FROM `groups` WHERE id_faculty = OLD.id)
     OR EXISTS (SELECT 1 FROM discipline_to WHERE id_faculty = OLD.id)
     OR EXISTS (SELECT 1 FROM acad_dif_list WHERE id_faculty = OLD.id)
     OR EXISTS (SELECT 1 FROM faculties WHERE id_parent = OLD.id)) THEN
    SIGNAL SQLSTATE '23000'
      SET MYSQL_ERRNO = 1451,
          MESSAGE_TEXT = 'Cannot delete or update a parent row: the faculty or speciality is in use';
  END IF;
END //

-- A group that still has students refuses its delete the same way: its members would otherwise
-- keep a group that no longer exists.
CREATE TRIGGER groups_in_use BEFORE DELETE ON `groups` FOR EACH ROW
BEGIN
  IF @@foreign_key_checks = 1 AND EXISTS (SELECT 1 FROM group_struct WHERE id_group = OLD.id) THEN
    SIGNAL SQLSTATE '23000'
      SET MYSQL_ERRNO = 1451,
          MESSAGE_TEXT = 'Cannot delete or update a parent row: the group has students';
  END IF;
END //

-- A position that holds marks refuses its delete by the marks' key (1451), which the curriculum page
-- explains: the marks would otherwise point at nothing. A mark row that staff emptied holds no mark
-- and goes with its position, before that key is looked at.
CREATE TRIGGER discipline_to_empty_marks BEFORE DELETE ON discipline_to FOR EACH ROW
BEGIN
  DELETE FROM marks WHERE id_discipline_to = OLD.id AND mark IS NULL;
END //

-- The files and test links of a curriculum position go with it.
CREATE TRIGGER discipline_to_parts AFTER DELETE ON discipline_to FOR EACH ROW
BEGIN
  DELETE FROM discipline_attach WHERE id_discipline_to = OLD.id;
  DELETE FROM test_to WHERE id_discipline_to = OLD.id;
END //

-- The disciplines and the students of an academic difference go with it.
CREATE TRIGGER acad_dif_list_parts AFTER DELETE ON acad_dif_list FOR EACH ROW
BEGIN
  DELETE FROM acad_dif_content WHERE id_acad_dif = OLD.id;
  DELETE FROM acad_dif_to WHERE id_acad_dif = OLD.id;
END //

-- The test links of an academic-difference discipline go with it.
CREATE TRIGGER acad_dif_content_parts AFTER DELETE ON acad_dif_content FOR EACH ROW
BEGIN
  DELETE FROM test_to_ad WHERE id_acad_dif_content = OLD.id;
END //

-- A test link of an academic difference that holds marks refuses its delete by the marks' key (1451),
-- and so does the discipline or the difference it would go with: the academic-difference page explains
-- it. An emptied mark row goes with its link, as a position's does.
CREATE TRIGGER test_to_ad_empty_marks BEFORE DELETE ON test_to_ad FOR EACH ROW
BEGIN
  DELETE FROM marks_ad WHERE id_test_to_ad = OLD.id AND mark IS NULL;
END //

-- A test that a student has attempted refuses its delete: the variants drawn from its questions
-- and the answers ticked in them would otherwise point at nothing (the attempt log itself holds the
-- test by its key). Otherwise the answers and pictures of its questions go here, and the questions
-- by their key after this trigger. A refused delete takes nothing: the whole statement is undone.
CREATE TRIGGER tests_parts BEFORE DELETE ON tests FOR EACH ROW
BEGIN
  IF @@foreign_key_checks = 1 THEN
    IF EXISTS (SELECT 1 FROM log_test_passing WHERE id_test = OLD.id)
       OR EXISTS (SELECT 1 FROM test_quests_to tqt JOIN test_quests tq ON tq.id = tqt.id_test_quests
                   WHERE tq.id_test = OLD.id)
       OR EXISTS (SELECT 1 FROM test_answers_from taf JOIN tq_answers ta ON ta.id = taf.id_answer
                   JOIN test_quests tq ON tq.id = ta.id_quest WHERE tq.id_test = OLD.id) THEN
      SIGNAL SQLSTATE '23000'
        SET MYSQL_ERRNO = 1451,
            MESSAGE_TEXT = 'Cannot delete or update a parent row: the test has been attempted';
    END IF;
    DELETE FROM test_quests_img WHERE id_quest IN (SELECT id FROM test_quests WHERE id_test = OLD.id);
    DELETE FROM tq_answers WHERE id_quest IN (SELECT id FROM test_quests WHERE id_test = OLD.id);
  END IF;
END //

DELIMITER ;
