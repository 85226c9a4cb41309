#pragma once

// The set-up the traceability client's tests share: the library on its
// substitute database pointed at the fake service, a fixed clock, the
// client connected for company 1, and the log rows it writes.

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "tools/fakeservice/fake_trace_service.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Global_Library.h"

#include <QJsonDocument>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

struct ServiceLogRow {
    int recurso = 0;
    QString datahora, identificador;
    int chave = 0;
    QString situacao, envio, retorno, mensagem;
};

// A failure row's JSON as a reader takes it (compact, members by name), so a row
// is checked for what it says rather than for how the writer escapes it; empty
// when the text is not JSON at all.
inline QString readBack(const QString& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return {};
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

template <class Cliente>
class ServiceFixture : public ::testing::Test {
public:  // table-driven cases reach the client through the fixture
    explicit ServiceFixture(const QStringList& arquivos) : lib(arquivos) {}

    void SetUp() override {
        pointAt(service.baseUrl());
        lib.connect("1");
        core::setClock([] { return core::encodeDateTime(2024, 5, 10, 14, 3, 9); });
        cliente.CodigoEmpresaAutenticacao = 1;
        cliente.SetSQLConexao(&Global_Library->DBXConnection);
    }
    void TearDown() override { core::resetClock(); }

    void pointAt(const QString& base) {
        for (const QString& sql : fakeservice::FakeTraceService::pointConfigurationAt(base, 1)) lib.runSql(sql);
    }

    std::vector<ServiceLogRow> logRows() {
        data::Query q(Global_Library->DBXConnection);
        q.SQL = {"SELECT * FROM ZELTA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"};
        q.Open();
        std::vector<ServiceLogRow> rows;
        for (; !q.Eof(); q.Next())
            rows.push_back({int(q.FieldByName("ID_INTEGRACAO_RECURSO").AsInteger()), q.FieldByName("DATAHORA").AsString(),
                            q.FieldByName("IDENTIFICADOR").AsString(), int(q.FieldByName("CHAVE").AsInteger()),
                            q.FieldByName("SITUACAO").AsString(), q.FieldByName("JSON_ENVIO").AsString(),
                            q.FieldByName("JSON_RETORNO").AsString(), q.FieldByName("MENSAGEM_RETORNO").AsString()});
        return rows;
    }

    testsupport::LibraryFixture lib;
    fakeservice::FakeTraceService service;
    Cliente cliente;
};
