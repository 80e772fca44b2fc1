-- Ortelan database: 29 tables and three stored functions, for MariaDB 10.11.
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
--   fails (error 1062), while INSERT ... ON DUPLICATE KEY UPDATE replaces the mark.
-- * Foreign keys: rows that only describe their parent (answers of a question, pictures, attached
--   files, contents of an academic difference, personal data of an account) go with it; rows that
--   record what happened (marks, attempts, ticked answers, drawn variants, the account log) and
--   structure that is still in use (a speciality with groups or positions, a group with students)
--   refuse the delete with error 1451, which the client reports.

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
  KEY ix_faculties_parent (id_parent),
  CONSTRAINT fk_faculties_parent FOREIGN KEY (id_parent) REFERENCES faculties (id)
) ENGINE=InnoDB;

CREATE TABLE `groups` (
  id          INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  gname       VARCHAR(64) NOT NULL,
  id_faculty  INT NULL,
  cdate       DATE NULL,
  KEY ix_groups_faculty (id_faculty),
  CONSTRAINT fk_groups_faculty FOREIGN KEY (id_faculty) REFERENCES faculties (id)
) ENGINE=InnoDB;

CREATE TABLE group_struct (
  id_account  INT NOT NULL,
  id_group    INT NOT NULL,
  KEY ix_group_struct_account (id_account),
  KEY ix_group_struct_group (id_group),
  CONSTRAINT fk_group_struct_account FOREIGN KEY (id_account) REFERENCES accounts_list (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_struct_group FOREIGN KEY (id_group) REFERENCES `groups` (id)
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
  project        TINYINT NOT NULL DEFAULT 0,
  id_mark_type   INT NULL,
  KEY ix_discipline_to_faculty (id_faculty, `session`),
  KEY ix_discipline_to_discipline (id_discipline),
  CONSTRAINT fk_discipline_to_faculty FOREIGN KEY (id_faculty) REFERENCES faculties (id),
  CONSTRAINT fk_discipline_to_discipline FOREIGN KEY (id_discipline) REFERENCES disciplines (id),
  CONSTRAINT fk_discipline_to_mark_type FOREIGN KEY (id_mark_type) REFERENCES mark_types (id)
) ENGINE=InnoDB;

CREATE TABLE discipline_attach (
  id                INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_discipline_to  INT NOT NULL,
  attach_name       VARCHAR(255) NULL,
  attach_fname      VARCHAR(255) NULL,
  attach_size       INT NULL,
  attach_body       LONGBLOB NULL,
  attach_date       DATE NULL,
  KEY ix_discipline_attach_to (id_discipline_to),
  CONSTRAINT fk_discipline_attach_to FOREIGN KEY (id_discipline_to) REFERENCES discipline_to (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE marks (
  mark              INT NOT NULL,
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
  KEY ix_acad_dif_list_faculty (id_faculty),
  CONSTRAINT fk_acad_dif_list_faculty FOREIGN KEY (id_faculty) REFERENCES faculties (id)
) ENGINE=InnoDB;

CREATE TABLE acad_dif_content (
  id             INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_acad_dif    INT NOT NULL,
  id_discipline  INT NOT NULL,
  id_mark_type   INT NULL,
  KEY ix_acad_dif_content_ad (id_acad_dif),
  CONSTRAINT fk_acad_dif_content_ad FOREIGN KEY (id_acad_dif) REFERENCES acad_dif_list (id) ON DELETE CASCADE,
  CONSTRAINT fk_acad_dif_content_discipline FOREIGN KEY (id_discipline) REFERENCES disciplines (id),
  CONSTRAINT fk_acad_dif_content_mark_type FOREIGN KEY (id_mark_type) REFERENCES mark_types (id)
) ENGINE=InnoDB;

CREATE TABLE acad_dif_to (
  id           INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_acad_dif  INT NOT NULL,
  id_account   INT NOT NULL,
  KEY ix_acad_dif_to_ad (id_acad_dif),
  KEY ix_acad_dif_to_account (id_account),
  CONSTRAINT fk_acad_dif_to_ad FOREIGN KEY (id_acad_dif) REFERENCES acad_dif_list (id) ON DELETE CASCADE,
  CONSTRAINT fk_acad_dif_to_account FOREIGN KEY (id_account) REFERENCES accounts_list (id) ON DELETE CASCADE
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
  CONSTRAINT fk_test_on_dis_test FOREIGN KEY (id_test) REFERENCES tests (id) ON DELETE CASCADE,
  CONSTRAINT fk_test_on_dis_discipline FOREIGN KEY (id_discipline) REFERENCES disciplines (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE test_quests (
  id            INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_test       INT NOT NULL,
  qtext         TEXT NULL,
  gr_num        INT NOT NULL DEFAULT 1,
  next_release  INT NULL,
  KEY ix_test_quests_test (id_test, next_release),
  KEY ix_test_quests_next (next_release),
  CONSTRAINT fk_test_quests_test FOREIGN KEY (id_test) REFERENCES tests (id) ON DELETE CASCADE,
  CONSTRAINT fk_test_quests_next FOREIGN KEY (next_release) REFERENCES test_quests (id) ON DELETE SET NULL
) ENGINE=InnoDB;

CREATE TABLE test_quests_img (
  id        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_quest  INT NOT NULL,
  img       LONGBLOB NULL,
  letter    INT NOT NULL DEFAULT 1,
  KEY ix_test_quests_img_quest (id_quest),
  CONSTRAINT fk_test_quests_img_quest FOREIGN KEY (id_quest) REFERENCES test_quests (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE tq_answers (
  id        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_quest  INT NOT NULL,
  atext     TEXT NULL,
  is_true   TINYINT NOT NULL DEFAULT 0,
  KEY ix_tq_answers_quest (id_quest),
  CONSTRAINT fk_tq_answers_quest FOREIGN KEY (id_quest) REFERENCES test_quests (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE tq_answers_img (
  id         INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_answer  INT NOT NULL,
  img        LONGBLOB NULL,
  letter     INT NOT NULL DEFAULT 1,
  KEY ix_tq_answers_img_answer (id_answer),
  CONSTRAINT fk_tq_answers_img_answer FOREIGN KEY (id_answer) REFERENCES tq_answers (id) ON DELETE CASCADE
) ENGINE=InnoDB;

-- Deleting a test takes its links along, unless ticked answers or marks refer to them.
CREATE TABLE test_to (
  id                INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_discipline_to  INT NOT NULL,
  id_test           INT NOT NULL,
  KEY ix_test_to_discipline_to (id_discipline_to),
  KEY ix_test_to_test (id_test),
  CONSTRAINT fk_test_to_discipline_to FOREIGN KEY (id_discipline_to) REFERENCES discipline_to (id) ON DELETE CASCADE,
  CONSTRAINT fk_test_to_test FOREIGN KEY (id_test) REFERENCES tests (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE test_to_ad (
  id                   INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_acad_dif_content  INT NOT NULL,
  id_test              INT NOT NULL,
  KEY ix_test_to_ad_content (id_acad_dif_content),
  KEY ix_test_to_ad_test (id_test),
  CONSTRAINT fk_test_to_ad_content FOREIGN KEY (id_acad_dif_content) REFERENCES acad_dif_content (id) ON DELETE CASCADE,
  CONSTRAINT fk_test_to_ad_test FOREIGN KEY (id_test) REFERENCES tests (id) ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE marks_ad (
  mark           INT NOT NULL,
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
  CONSTRAINT fk_test_quests_to_quest FOREIGN KEY (id_test_quests) REFERENCES test_quests (id),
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
  CONSTRAINT fk_test_answers_from_test_to FOREIGN KEY (id_test_to) REFERENCES test_to (id),
  CONSTRAINT fk_test_answers_from_test_to_ad FOREIGN KEY (id_test_to_ad) REFERENCES test_to_ad (id),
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

DELIMITER ;
