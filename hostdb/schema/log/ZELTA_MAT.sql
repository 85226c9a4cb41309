-- The integration log, in a database file beside the main one: the log routine
-- writes it through a connection of its own, so a row survives the rollback of
-- the caller's transaction. Every connection to the main database sees it read-only.
CREATE TABLE ZELTA_MAT.INTEGRACAO_LOG (
  ID_INTEGRACAO_LOG     NUMBER(10) PRIMARY KEY,
  ID_INTEGRACAO_RECURSO NUMBER(10),
  DATAHORA              VARCHAR2(30),              -- as the caller passes it: 'dd/mm/yyyy  hh:mm:ss'
  IDENTIFICADOR         VARCHAR2(200),
  CHAVE                 NUMBER(10),
  SITUACAO              VARCHAR2(30),
  JSON_ENVIO            CLOB,
  JSON_RETORNO          CLOB,
  MENSAGEM_RETORNO      CLOB,
  DATA_GRAVACAO         DATE
);
