#pragma once

#include <QString>

namespace data {
class Connection;
}

// The credentials of one integration API for one company, read from the host
// when the object is made; nothing is read again afterwards. SENHA stays in
// this object's memory: it goes only into the token request's body, never to
// a log, a message or the screen.
class TFMXAutenticacao {
public:
    // AIDAPI 0 finds the API by its upper-case name (ANomeAPI is compared as
    // given, so callers pass it in upper case); any other id finds that row.
    TFMXAutenticacao(data::Connection* ASQLConnection, int ACodigoEmpresa, const QString& ANomeAPI, int AIDAPI);

    QString CNPJ;     // the company's CGC without "/", "-" and "."
    QString EMAIL;
    QString SENHA;
    QString BASEURL;  // as stored
    QString HOST;
    QString PORTA;    // text, at most 10 characters after the host's colon
    data::Connection* SQLCONNECTION = nullptr;
};

struct THostPorta {
    QString HOST;
    QString PORTA;
};

// The URL split as the host configuration has always been read: after the
// first "//" (from the second character without one), the text before the
// first colon is the host and at most 10 characters after it the port.
// Nothing else is removed, so a path stays in the host or the port.
THostPorta SeparaHostPorta(const QString& AURL);
