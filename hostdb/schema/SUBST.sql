-- The substitute's own objects: they stand in for what the host keeps inside
-- its database engine (users and rights, the role, error translations, the
-- clock) so that tests and the support person can steer them.

-- NOME: ROLE_PASSWORD_HASH (salted hash of the role password, written by
-- `hostdb create`), SYSDATE_FIXO ('YYYY-MM-DD HH:MM:SS') or
-- SYSDATE_OFFSET_SECONDS (the database's clock), NLS_DATE_FORMAT,
-- NLS_NUMERIC_CHARACTERS.
CREATE TABLE SUBST.CONFIG (NOME VARCHAR2(60) PRIMARY KEY, VALOR VARCHAR2(400));
INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('NLS_DATE_FORMAT', 'DD/MM/YYYY');
INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('NLS_NUMERIC_CHARACTERS', '.,');

-- Database users: the login is checked when the user has a row with a SENHA
-- (a salted hash, SUBST.SENHA_HASH('...')); the NO_* columns are the rights
-- the host's package reports (Null = not set).
CREATE TABLE SUBST.USUARIO (
  USUARIO   VARCHAR2(30) PRIMARY KEY,
  SENHA     VARCHAR2(200),
  NO_INSERT NUMBER(1),
  NO_UPDATE NUMBER(1),
  NO_DELETE NUMBER(1)
);

-- A company is allowed unless a row says PERMITIDO = 0.
CREATE TABLE SUBST.PERMISSAO_EMPRESA (
  USUARIO        VARCHAR2(30),
  CODIGO_EMPRESA NUMBER(4),
  PERMITIDO      NUMBER(1)
);

-- Error translations: the first row whose TRECHO occurs in the error text.
CREATE TABLE SUBST.MENSAGEM_ERRO (TRECHO VARCHAR2(200), MENSAGEM VARCHAR2(4000));

-- The downgraded destination of a lot; no row means none.
CREATE TABLE SUBST.PROCEDENCIA (ID_LOTE_ABATE NUMBER(10) PRIMARY KEY, ID_DESTINO_ABATE NUMBER(10));

CREATE INDEX SUBST.PERMISSAO_EMPRESA_USUARIO_IX ON SUBST.PERMISSAO_EMPRESA (USUARIO, CODIGO_EMPRESA);
