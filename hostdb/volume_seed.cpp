/*
 * Fills the database with a large, repeatable volume of synthetic slaughterhouse activity on top
 * of the demo seed. seedVolume checks the span in years and runs a Plant, whose random stream is
 * seeded from that span. Plant first continues the demo's id counters, then writes cities, postal
 * codes, producers and trucks. Then, for each weekday going back from yesterday, and for today and
 * tomorrow, it writes each company's orders, receipts, lots, transit permits with their animal
 * DIAs, and slaughter records. Every row goes through an Insert prepared once in the host's
 * dialect, and sequence values come from a Sequence drawing NEXTVAL.
 */
#include "hostdb/volume_seed.h"

#include "platform/core/clock.h"
#include "platform/core/format.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace hostdb {

namespace {

using data::sqlite::DatabaseError;
using data::sqlite::Engine;

// splitmix64: the same stream on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // Each call adds a fixed step to the state and scrambles the sum with shifts and
        // multiplications. The output therefore depends only on the seed and on how many draws
        // came before.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be at least 1.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Both ends are included, so between(10, 99) yields 10 to 99.
    int between(int low, int high) { return low + below(high - low + 1); }
    // The top 53 bits are scaled into [0, 1). chance(0.15) is true on about 15% of draws,
    // chance(0) never is, and chance(1) always is.
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        // N comes from the array's type, so any index 0 to N-1 can be picked.
        return items[below(static_cast<int>(N))];
    }

private:
    std::uint64_t state_;
};

// A date as the engine stores it.
struct Date {
    // The engine stores a date as text with a midnight time, so a day becomes its ISO date
    // followed by " 00:00:00".
    explicit Date(const QDate& d) : text(d.toString("yyyy-MM-dd 00:00:00").toLatin1()) {}
    QByteArray text;
};

// One table's INSERT in the host's dialect, rewritten and prepared once, its
// values bound in the order of its columns: the schema's checks of the declared
// types hold for every row, as they do for the host's own statements.
class Insert {
public:
    // Builds "INSERT INTO T (A, B) VALUES (:A, :B)" and passes it through Engine::rewrite. The
    // rewritten text may number its parameters differently, so each parameter is matched back to
    // its column by name below.
    Insert(sqlite3* db, const QString& table, const QStringList& columns) : db_(db), table_(table) {
        QStringList params;
        for (const QString& c : columns) params << ":" + c;
        const QByteArray sql =
            Engine::rewrite("INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" + params.join(", ") + ")")
                .toUtf8();
        // The persistent flag tells SQLite the statement will be stepped many times.
        if (sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st_,
                               nullptr) != SQLITE_OK)
            fail();
        // position_ holds, for each column in the order given, the 1-based index of its parameter.
        position_.assign(static_cast<std::size_t>(columns.size()), 0);
        for (int i = 1; i <= sqlite3_bind_parameter_count(st_); ++i) {
            // The +1 skips the parameter's one-character prefix before the name is compared.
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(st_, i) + 1);
            qsizetype k = columns.size();
            // Searches the columns from last to first, ignoring case; k ends below zero when no
            // column matches.
            while (--k >= 0 && columns[k].compare(name, Qt::CaseInsensitive) != 0) {
            }
            if (k < 0) throw DatabaseError("volume seed: unexpected parameter " + name + " in " + table);
            position_[static_cast<std::size_t>(k)] = i;
        }
    }
    ~Insert() { sqlite3_finalize(st_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    template <class... V>
    void operator()(const V&... values) {
        // The number of values must equal the number of columns; this is checked on every call.
        if (sizeof...(V) != position_.size()) throw DatabaseError("volume seed: wrong number of values for " + table_);
        // The comma fold binds the values left to right, so the k-th value goes to the parameter
        // of the k-th column.
        std::size_t k = 0;
        (bind(position_[k++], values), ...);
        // The statement is reset before rc is checked, so it is ready for the next row even after
        // a failure. Each call rebinds every parameter.
        const int rc = sqlite3_step(st_);
        sqlite3_reset(st_);
        if (rc != SQLITE_DONE) fail();
    }

private:
    // Integers widen to int64. nullptr and nullopt bind NULL. Text is copied with
    // SQLITE_TRANSIENT, so temporaries may die before the step.
    void bind(int i, long long v) { sqlite3_bind_int64(st_, i, v); }
    void bind(int i, int v) { sqlite3_bind_int64(st_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(st_, i, v); }
    void bind(int i, std::nullptr_t) { sqlite3_bind_null(st_, i); }
    void bind(int i, std::nullopt_t) { sqlite3_bind_null(st_, i); }
    void bind(int i, const char* v) { sqlite3_bind_text(st_, i, v, -1, SQLITE_TRANSIENT); }
    void bind(int i, const QByteArray& v) { sqlite3_bind_text(st_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    // A Date binds as its stored text.
    void bind(int i, const Date& v) { bind(i, v.text); }
    // An engaged optional binds its value through the overloads above; an empty one binds NULL.
    template <class T>
    void bind(int i, const std::optional<T>& v) {
        v ? bind(i, *v) : bind(i, nullptr);
    }
    [[noreturn]] void fail() {
        throw DatabaseError("volume seed, " + table_ + ": " + QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    sqlite3* db_;
    QString table_;
    sqlite3_stmt* st_ = nullptr;
    std::vector<int> position_;  // per column, its parameter
};

// The next values of a host sequence, drawn as the screens draw them.
class Sequence {
public:
    Sequence(sqlite3* db, const QString& name) : db_(db), name_(name) {
        // Draws the next value the way the screens' queries do, through the rewritten NEXTVAL over
        // DUAL.
        const QByteArray sql = Engine::rewrite("SELECT " + name + ".NEXTVAL FROM DUAL").toUtf8();
        if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st_, nullptr) !=
            SQLITE_OK)
            throw DatabaseError("volume seed, " + name + ": " + QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Sequence() { sqlite3_finalize(st_); }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    long long next() {
        const int rc = sqlite3_step(st_);
        // The column is read before the reset. On failure the value is discarded and the error
        // raised instead.
        const long long value = sqlite3_column_int64(st_, 0);
        sqlite3_reset(st_);
        if (rc != SQLITE_ROW)
            throw DatabaseError("volume seed, " + name_ + ": " + QString::fromUtf8(sqlite3_errmsg(db_)));
        return value;
    }

private:
    sqlite3* db_;
    QString name_;
    sqlite3_stmt* st_ = nullptr;
};

// Left-pads with zeros: digits(7, 3) gives "007". A longer number is not cut, so digits(12345, 3)
// gives "12345".
QByteArray digits(long long v, int width) {
    return QByteArray::number(v).rightJustified(width, '0');
}

// ---- the catalogues the demo seed has and the producers it lacks ----------

struct State {
    const char* uf;
    int code;  // the state's code inside a DIA number
};
const State kStates[] = {{"GO", 52}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"SP", 35}};

struct City {
    const char* name;
    int state;  // in kStates
};
const City kCities[] = {{"MINEIROS", 0},
                        {"QUIRINOPOLIS", 0},
                        {"ITUMBIARA", 0},
                        {"CATALAO", 0},
                        {"SAO LUIS DE MONTES BELOS", 0},
                        {"BARRA DO GARCAS", 1},
                        {"CUIABA", 1},
                        {"SINOP", 1},
                        {"CAMPO GRANDE", 2},
                        {"DOURADOS", 2},
                        {"TRES LAGOAS", 2},
                        {"UBERABA", 3},
                        {"UBERLANDIA", 3},
                        {"ARACATUBA", 4},
                        {"PRESIDENTE PRUDENTE", 4}};

const char* const kFirstNames[] = {"JOSE",    "JOAO",    "ANTONIO",  "FRANCISCO", "CARLOS",  "PAULO",     "PEDRO",
                                   "LUCAS",   "LUIZ",    "MARCOS",   "MARIA",     "ANA",     "FRANCISCA", "ANTONIA",
                                   "ADRIANA", "JULIANA", "RAIMUNDO", "SEBASTIAO", "GERALDO", "VALDIR"};
const char* const kSurnames[] = {"DA SILVA", "DOS SANTOS", "PEREIRA", "ALVES",   "FERREIRA", "RODRIGUES",
                                 "GOMES",    "MARTINS",    "ARAUJO",  "RIBEIRO", "CARVALHO", "ROCHA",
                                 "MENDES",   "BARBOSA",    "CASTRO",  "MOREIRA", "CARDOSO",  "TEIXEIRA"};
const char* const kFarmWords[] = {"SANTA RITA",  "BOA VISTA",     "SAO JOSE",   "TRES IRMAOS", "ESPERANCA",
                                  "PARAISO",     "AGUA LIMPA",    "BOM JARDIM", "SANTA FE",    "RIO BONITO",
                                  "SAO JOAO",    "LAGOA SECA",    "PONTE ALTA", "MATA VERDE",  "CORREGO FUNDO",
                                  "SANTA LUZIA", "VEREDA GRANDE", "BELA VISTA", "SERRA AZUL",  "BURITI"};

constexpr int kProducers = 600;
constexpr int kTrucks = 60;
constexpr int kAccessor = 4;  // the demo's one accessor

struct Producer {
    long long entity;
    long long property;
    int state;  // in kStates
};

// ---- a day's shapes --------------------------------------------------------

// The demo's catalogues: species 1 BOI (M), 2 VACA (F), 3 NOVILHA (F), 4 TOURO (M);
// destinations 1 UE and 2 CHINA (traced), 3 home market; breeds 1 to 4.
struct Species {
    int id;
    const char* sex;
    int minMonths, maxMonths;
};
// Ages are drawn in months between minMonths and maxMonths; the sex is stored as given.
const Species kSpecies[] = {{1, "M", 18, 36}, {2, "F", 30, 72}, {3, "F", 12, 30}, {4, "M", 24, 48}};
// These weight arrays run parallel to kSpecies, the three destinations and the four breeds.
// weighted() turns them into an index.
constexpr int kSpeciesWeights[] = {50, 25, 20, 5};
constexpr int kDestinationWeights[] = {40, 25, 35};  // UE, CHINA, home market
constexpr int kRaceWeights[] = {60, 10, 20, 10};
constexpr int kRaceLine[] = {1, 2, 1, 1};  // the slaughter line of each breed (none for 3: the default one)

struct Motive {
    const char* code;
    const char* description;
};
const Motive kDiaMotives[] = {{"I#D.I.A.", "IDADE NAO CONFERE COM A D.I.A."},
                              {"R#D.I.A.", "RACA NAO CONFERE COM A D.I.A."},
                              {"CRONOL", "CRONOLOGIA DENTARIA FORA DA FAIXA DO DESTINO"},
                              {"S#D.I.A.", "SEXO NAO CONFERE COM A D.I.A."}};
const Motive kGtaMotives[] = {{"VACINA", "VACINACAO FORA DO PRAZO"},
                              {"GTA-VENC", "GTA VENCIDA NA CHEGADA"},
                              {"QUARENT", "QUARENTENA NAO CUMPRIDA"}};
const char* const kLineMotives[] = {"HEMATOMA", "CANALETA"};

struct Company {
    int code;
    long long productionLine;
    bool gtaPerLot;  // CADASTRAR_GTA_LOTE_ABATE as the demo sets it
    int orders;      // a day's purchase orders
    int receiptsMin, receiptsMax;
    int headMin, headMax;  // a receipt's head
};
// About 1 450 head, 45 GTAs and 1 000 DIAs a day between the two.
const Company kCompanies[] = {{1, 1, false, 12, 1, 5, 25, 45}, {2, 2, true, 3, 1, 2, 30, 50}};

struct Head {
    int species = 0;  // in kSpecies
    int months = 0;
    int race = 0;  // in kRaceWeights
    QDate born;
    // Zero means the head has no DIA; slaughter() and animal() test it as a flag.
    long long dia = 0;  // its DIA, when its permit has DIAs
    QByteArray number;
    const char* motive = nullptr;  // why its DIA or its permit was disqualified
};
struct Item {
    long long id = 0;
    int species = 0;
    std::vector<Head> heads;
};
struct Receipt {
    long long id = 0;
    long long invoice = 0;
    std::vector<Item> items;
};
struct Order {
    long long id = 0;
    const Producer* producer = nullptr;
    int destination = 3;
    bool traced = false;
    std::vector<Receipt> receipts;
};
struct Lot {
    long long id = 0;
    int sequence = 0;
    const Order* order = nullptr;
    // These are pointers into the order's receipts and items, so the orders vector must not be
    // resized while the lots are in use.
    std::vector<std::pair<Receipt*, Item*>> items;
};

enum class DayKind { Past, Today, Tomorrow };

// Up to 12 months gives 1, 13 to 24 gives 2, 25 to 36 gives 3, and older gives 4; for example, 30
// months gives class 3.
int ageClass(int months) {
    return months <= 12 ? 1 : months <= 24 ? 2 : months <= 36 ? 3 : 4;
}

// Draws x below the total and subtracts weights in turn until x goes negative. With {40, 25, 35}
// and x = 50: 50 - 40 = 10, then 10 - 25 < 0, so index 1 is chosen.
int weighted(Random& r, const int* weights, int n) {
    int total = 0;
    for (int i = 0; i < n; ++i) total += weights[i];
    int x = r.below(total);
    for (int i = 0; i < n; ++i)
        if ((x -= weights[i]) < 0) return i;
    return n - 1;
}

class Plant {
public:
    // The seed adds the span in thousandths of a year, so 2.5 years adds 2500. Today's date comes
    // from the platform clock.
    Plant(Engine& engine, double years)
        : engine_(engine),
          db_(engine.handle()),
          random_(0x5EED0000u + static_cast<std::uint64_t>(years * 1000)),
          today_(core::fromTDateTime(core::today()).date()),
          years_(years) {}

    void run() {
        startCounters();
        catalogues();
        std::vector<QDate> past;
        const int days = static_cast<int>(std::lround(years_ * kSlaughterDaysPerYear));
        // Walks back from yesterday and keeps only Monday to Friday (dayOfWeek 1 to 5). Inserting
        // at the front leaves the list oldest first until it holds the rounded day count.
        for (QDate d = today_.addDays(-1); static_cast<int>(past.size()) < days; d = d.addDays(-1))
            if (d.dayOfWeek() <= 5) past.insert(past.begin(), d);
        // Past days run oldest first, then today and tomorrow, so ids rise with the date.
        for (const QDate& d : past) day(d, DayKind::Past);
        day(today_, DayKind::Today);
        day(today_.addDays(1), DayKind::Tomorrow);
    }

private:
    long long maxOf(const QString& column, const QString& table) {
        // NVL turns an empty table into 0, so the first new id is 1.
        const auto r = engine_.execute("SELECT NVL(MAX(" + column + "), 0) FROM " + table);
        return r.rows.at(0).at(0).toInt64();
    }

    // Ids go on from the demo's; the lot and slaughter sequences of its days too.
    void startCounters() {
        // Each counter is pre-incremented before use, so new rows take ids just above the demo's
        // maxima.
        order_ = maxOf("ID_ORDEM_COMPRA_GADO", "ZELTA_PEC.ORDEM_COMPRA_GADO");
        orderItem_ = maxOf("ID_ITEM_ORDEM_COMPRA_GADO", "ZELTA_PEC.ITEM_ORDEM_COMPRA_GADO");
        receipt_ = maxOf("ID_RECEBIMENTO_GADO", "ZELTA_PEC.RECEBIMENTO_GADO");
        item_ = maxOf("ID_ITEM_RECEBIMENTO_GADO", "ZELTA_PEC.ITEM_RECEBIMENTO_GADO");
        lot_ = maxOf("ID_LOTE_ABATE", "ZELTA_PEC.LOTE_ABATE");
        invoice_ = maxOf("ID_NOTA_FISCAL_PRODUTOR", "ZELTA_PEC.NOTA_FISCAL_PRODUTOR");
        invoiceItem_ = maxOf("ID_ITEM_NOTA_FISCAL_PRODUTOR", "ZELTA_PEC.ITEM_NOTA_FISCAL_PRODUTOR");
        corralReading_ = maxOf("ID_REGISTRO_CURRAL", "ZELTA_PEC.REGISTRO_CURRAL");
        // The demo's last lot sequence per company and day lets lots on a demo day continue after
        // them instead of repeating their numbers.
        for (const auto& row :
             engine_
                 .execute("SELECT O.CODIGO_EMPRESA, L.DATA, MAX(L.SEQUENCIA) FROM ZELTA_PEC.LOTE_ABATE L, "
                          "ZELTA_PEC.ORDEM_COMPRA_GADO O WHERE O.ID_ORDEM_COMPRA_GADO = "
                          "L.ID_ORDEM_COMPRA_GADO GROUP BY O.CODIGO_EMPRESA, L.DATA")
                 .rows)
            demoLots_.push_back({row[0].toInt(), row[1].toString(), row[2].toInt()});
        // Likewise for the demo's last slaughter sequence per company and day.
        for (const auto& row : engine_
                                   .execute("SELECT CODIGO_EMPRESA, DATA_ABATE, MAX(SEQUENCIA_ABATE) FROM "
                                            "ZELTA_PEC.REGISTRO_ABATE GROUP BY CODIGO_EMPRESA, DATA_ABATE")
                                   .rows)
            demoSlaughters_.push_back({row[0].toInt(), row[1].toString(), row[2].toInt()});
    }

    struct DemoCount {
        int company;
        QString date;  // as stored
        int last;
    };
    // Compares the stored date text with Date's format. It returns 0 when the demo has nothing for
    // that company and day, so numbering starts at 1.
    static int lastOf(const std::vector<DemoCount>& counts, int company, const QDate& d) {
        const QString day = QString::fromLatin1(Date(d).text);
        for (const DemoCount& c : counts)
            if (c.company == company && c.date == day) return c.last;
        return 0;
    }

    void catalogues() {
        Insert city(db_, "ZELTA_FIN.CIDADE", {"ID_CIDADE", "DESCRICAO", "UF"});
        Insert cep(db_, "ZELTA_FIN.CEP", {"CEP", "CODIGO_CIDADE"});
        // City ids continue after the demo's highest id.
        const long long firstCity = maxOf("ID_CIDADE", "ZELTA_FIN.CIDADE") + 1;
        std::vector<QByteArray> ceps;
        for (std::size_t i = 0; i < std::size(kCities); ++i) {
            const long long id = firstCity + static_cast<long long>(i);
            city(id, kCities[i].name, kStates[kCities[i].state].uf);
            // Each city gets one postal code, 76000 + 37 × i padded to five digits plus "-000":
            // city 0 gets "76000-000" and city 1 gets "76037-000".
            ceps.push_back(digits(76000 + 37 * static_cast<long long>(i), 5) + "-000");
            cep(ceps.back(), id);
        }

        Insert entity(db_, "ZELTA_VEN.ENTIDADE", {"ID_ENTIDADE", "NOME", "CPF_CNPJ", "RG_INSCRICAO"});
        Insert property(db_, "ZELTA_PEC.PROPRIEDADE_RURAL",
                        {"ID_PROPRIEDADE_RURAL", "DESCRICAO", "CNPJ_PROPRIEDADE", "INSCRICAO_PRODUTOR", "CEP"});
        long long nextEntity = maxOf("ID_ENTIDADE", "ZELTA_VEN.ENTIDADE");
        long long nextProperty = maxOf("ID_PROPRIEDADE_RURAL", "ZELTA_PEC.PROPRIEDADE_RURAL");
        // Each producer pairs a new entity with a new rural property in a random city, and the
        // city's state is copied so permits can use it.
        for (int i = 0; i < kProducers; ++i) {
            const int c = random_.below(static_cast<int>(std::size(kCities)));
            Producer p{++nextEntity, ++nextProperty, kCities[c].state};
            const QByteArray rg = digits(random_.between(10, 99), 2) + "." + digits(random_.below(1000), 3) + "." +
                                  digits(random_.below(1000), 3) + "-" + QByteArray::number(random_.below(10));
            // About 15% are companies, whose CNPJ goes on both the entity and the property. The
            // rest are people with a CPF, whose property has no CNPJ.
            if (random_.chance(0.15)) {
                const QByteArray name = QByteArray("AGROPECUARIA ") + random_.pick(kFarmWords) + " LTDA";
                const QByteArray cnpj = digits(random_.below(100), 2) + "." + digits(random_.below(1000), 3) + "." +
                                        digits(random_.below(1000), 3) + "/0001-" + digits(random_.below(100), 2);
                entity(p.entity, name, cnpj, rg);
                property(p.property, QByteArray("FAZENDA ") + random_.pick(kFarmWords), cnpj, rg, ceps[std::size_t(c)]);
            } else {
                const QByteArray name = QByteArray(random_.pick(kFirstNames)) + " " + random_.pick(kSurnames) + " " +
                                        random_.pick(kSurnames);
                const QByteArray cpf = digits(random_.below(1000), 3) + "." + digits(random_.below(1000), 3) + "." +
                                       digits(random_.below(1000), 3) + "-" + digits(random_.below(100), 2);
                entity(p.entity, name, cpf, rg);
                QByteArray farm = QByteArray("FAZENDA ") + random_.pick(kFarmWords);
                // About 30% of the people's farms get a number from 2 to 4 appended to the name.
                if (random_.chance(0.3)) farm += " " + QByteArray::number(random_.between(2, 4));
                property(p.property, farm, nullptr, rg, ceps[std::size_t(c)]);
            }
            producers_.push_back(p);
        }

        Insert truck(db_, "ZELTA_FRO.EQUIPAMENTO", {"EQUIPAMENTO_CODIGO", "CARIMBO_RECEPCAO"});
        for (int i = 0; i < kTrucks; ++i) {
            QByteArray plate;
            // The plate is three letters, a digit, a letter and the truck's two-digit index; the
            // index suffix keeps all 60 plates distinct.
            for (int k = 0; k < 3; ++k) plate += char('A' + random_.below(26));
            plate += char('0' + random_.below(10));
            plate += char('A' + random_.below(26));
            plate += digits(i, 2);
            // The reception stamp cycles through 01, 02 and 03.
            truck(plate, QByteArray("CARIMBO ") + digits(i % 3 + 1, 2));
            trucks_.push_back(plate);
        }
    }

    // ---- one day of one company --------------------------------------------

    void day(const QDate& d, DayKind kind) {
        // Each company's day is generated in full before the next company's.
        for (const Company& c : kCompanies) companyDay(c, d, kind);
    }

    void companyDay(const Company& c, const QDate& d, DayKind kind) {
        // The steps must run in this order. Lots are placed in memory first. Receipts are written
        // before lots, which reference their orders. writeReceipts assigns the invoice ids the
        // permits need. The permits set each head's DIA and motive, which slaughter() reads.
        // Tomorrow gets no slaughter.
        std::vector<Order> orders = receive(c, d);
        std::vector<Lot> lots = placeInLots(c, d, orders);
        writeReceipts(c, d, orders);
        writeLots(d, kind, lots);
        writePermits(c, d, kind, orders, lots);
        if (kind != DayKind::Tomorrow) slaughter(c, d, kind, lots);
    }

    std::vector<Order> receive(const Company& c, const QDate& d) {
        std::vector<Order> orders(static_cast<std::size_t>(c.orders));
        for (Order& o : orders) {
            o.id = ++order_;
            // Any of the 600 producers may be drawn, and one producer may supply several orders on
            // the same day.
            o.producer = &producers_[std::size_t(random_.below(kProducers))];
            // the branch sells at home and traces every lot, as its demo lots are;
            // the head office traces what it sells to Europe and China
            o.destination = c.gtaPerLot ? 3 : weighted(random_, kDestinationWeights, 3) + 1;
            // Orders to UE or CHINA, and every order of the per-lot company, are traced and so get
            // DIAs.
            o.traced = c.gtaPerLot || o.destination != 3;
            o.receipts.resize(std::size_t(random_.between(c.receiptsMin, c.receiptsMax)));
            for (Receipt& r : o.receipts) {
                r.id = ++receipt_;
                const int head = random_.between(c.headMin, c.headMax);
                // the branch's receipts come in two kinds of animal, a lot for each
                const int kinds = c.gtaPerLot ? 2 : random_.chance(0.25) ? 2 : 1;
                // With two kinds the receipt's head is split between two items, each with its own
                // weighted species, which may be the same.
                for (int k = 0; k < kinds; ++k) {
                    Item it;
                    it.id = ++item_;
                    it.species = weighted(random_, kSpeciesWeights, 4);
                    // Every item but the last takes head / kinds, and the last takes the rest: 45
                    // head in two kinds gives 22 and then 23.
                    const int n = k + 1 < kinds ? head / kinds : head - head / kinds * (kinds - 1);
                    // For traced orders the oldest age is capped at 30 months but never below the
                    // species' minimum. That gives 30 for each of the four species, so traced cows
                    // are always exactly 30 months.
                    const Species& s = kSpecies[it.species];
                    // traced animals go young, within the destinations' chronology
                    const int oldest =
                        o.destination == 3 ? s.maxMonths : std::max(s.minMonths, std::min(s.maxMonths, 30));
                    for (int h = 0; h < n; ++h) {
                        Head a;
                        a.species = it.species;
                        a.months = random_.between(s.minMonths, oldest);
                        a.race = weighted(random_, kRaceWeights, 4);
                        // Birth goes back the head's age in months and then up to 27 days more.
                        a.born = d.addMonths(-a.months).addDays(-random_.below(28));
                        it.heads.push_back(a);
                    }
                    r.items.push_back(std::move(it));
                }
            }
        }
        return orders;
    }

    std::vector<Lot> placeInLots(const Company& c, const QDate& d, std::vector<Order>& orders) {
        std::vector<Lot> lots;
        // Lot sequences continue after the demo's lots for this company and day.
        int sequence = lastOf(demoLots_, c.code, d);
        for (Order& o : orders) {
            // For the per-lot company every item becomes its own lot, so each such lot holds
            // exactly one item.
            if (c.gtaPerLot) {
                for (Receipt& r : o.receipts)
                    for (Item& it : r.items) lots.push_back({++lot_, ++sequence, &o, {{&r, &it}}});
                continue;
            }
            // a lot holds at most about a hundred head: the order's receipts in one or two
            int head = 0;
            for (const Receipt& r : o.receipts)
                for (const Item& it : r.items) head += int(it.heads.size());
            // An order is split in two only when it has more than 100 head and more than one
            // receipt.
            const std::size_t parts = head > 100 && o.receipts.size() > 1 ? 2 : 1;
            const std::size_t first = lots.size();
            for (std::size_t k = 0; k < parts; ++k) lots.push_back({++lot_, ++sequence, &o, {}});
            // Receipt i goes to lot first + i × parts / count. With 5 receipts and 2 parts,
            // receipts 0 to 2 give 0 and receipts 3 and 4 give 1, so the first three share the
            // first lot.
            for (std::size_t i = 0; i < o.receipts.size(); ++i)
                for (Item& it : o.receipts[i].items)
                    lots[first + i * parts / o.receipts.size()].items.push_back({&o.receipts[i], &it});
        }
        return lots;
    }

    void writeReceipts(const Company& c, const QDate& d, std::vector<Order>& orders) {
        // Receipts are dated the day before the slaughter date.
        const Date arrival(d.addDays(-1));
        for (Order& o : orders) {
            std::optional<long long> accessor;
            // About 30% of orders carry the demo's accessor; the rest leave it NULL.
            if (random_.chance(0.3)) accessor = kAccessor;
            orderInsert(o.id, c.code, Date(d), o.producer->entity, accessor, o.producer->property, o.destination,
                        c.productionLine, c.gtaPerLot ? std::optional<int>() : std::optional<int>(0));
            // There is one order item per distinct species, in order of first appearance across
            // the receipts.
            std::vector<int> species;
            for (const Receipt& r : o.receipts)
                for (const Item& it : r.items)
                    if (std::find(species.begin(), species.end(), it.species) == species.end())
                        species.push_back(it.species);
            for (int s : species) orderItemInsert(++orderItem_, o.id, kSpecies[s].id);
            for (Receipt& r : o.receipts) {
                receiptInsert(r.id, o.id, arrival, o.producer->property, o.producer->entity,
                              trucks_[std::size_t(random_.below(kTrucks))]);
                int head = 0;
                for (const Item& it : r.items) {
                    itemInsert(it.id, r.id, kSpecies[it.species].id, int(it.heads.size()));
                    head += int(it.heads.size());
                }
                // Each receipt gets its own invoice. Its id is kept on the receipt for the permit
                // written later.
                r.invoice = ++invoice_;
                invoiceInsert(r.invoice, random_.between(1000, 99999), o.id, o.producer->property, o.producer->entity);
                // The invoice's single item carries the receipt's total head.
                invoiceItemInsert(++invoiceItem_, r.invoice, head);
            }
        }
    }

    void writeLots(const QDate& d, DayKind kind, const std::vector<Lot>& lots) {
        // Only past days' lots get a closing date; today's and tomorrow's stay open with NULL.
        std::optional<Date> closed;
        if (kind == DayKind::Past) closed = Date(d);
        int corral = 0;
        for (const Lot& l : lots) {
            const int traced = l.order->traced ? 1 : 0;
            // The day's sequence number serves as both SEQUENCIA and NUMERO_LOTE.
            lotInsert(l.id, l.order->id, l.sequence, l.sequence, Date(d), l.order->destination, traced, closed);
            // Corral names C01 to C40 cycle across all of the day's lots. About 5% of entries are
            // flagged as emergency.
            for (const auto& [r, it] : l.items)
                corralInsert(l.id, it->id, QByteArray("C") + digits(corral++ % 40 + 1, 2), int(it->heads.size()),
                             random_.chance(0.05) ? 1 : 0, traced);
        }
    }

    void writePermits(const Company& c, const QDate& d, DayKind kind, std::vector<Order>& orders,
                      std::vector<Lot>& lots) {
        if (c.gtaPerLot) {
            for (Lot& l : lots) {
                // tomorrow some lots still wait for their permit
                if (kind == DayKind::Tomorrow && random_.chance(0.25)) continue;
                // A per-lot lot holds one item, so its permit covers that item and records the
                // lot's id. About 25% of tomorrow's lots are skipped.
                const auto& [r, it] = l.items.front();
                permit(c, d, kind, *l.order, *r, l.id, {it});
            }
            return;
        }
        // Otherwise each receipt gets one permit with no lot id, and about 10% are skipped
        // tomorrow.
        for (Order& o : orders)
            for (Receipt& r : o.receipts) {
                if (kind == DayKind::Tomorrow && random_.chance(0.1)) continue;
                std::vector<Item*> items;
                for (Item& it : r.items) items.push_back(&it);
                permit(c, d, kind, o, r, std::nullopt, items);
            }
    }

    void permit(const Company& c, const QDate& d, DayKind kind, const Order& o, const Receipt& r,
                std::optional<long long> lot, const std::vector<Item*>& items) {
        const long long gta = gtaSequence_.next();
        // bands[sex][age class − 1] counts heads: row 0 is male and row 1 is female, chosen by the
        // sex's first letter.
        int bands[2][5] = {};
        for (const Item* it : items)
            for (const Head& h : it->heads) ++bands[kSpecies[h.species].sex[0] == 'F'][ageClass(h.months) - 1];
        const State& st = kStates[o.producer->state];
        // About 1% of permits are disqualified with a random permit motive.
        const Motive* disqualified = random_.chance(0.01) ? &random_.pick(kGtaMotives) : nullptr;
        const Date vaccinated(d.addDays(-90));
        // The origin code joins the state's code, the property id modulo 1000 and the entity id
        // modulo 10000. State 52, property 1234 and entity 56789 give "52.234.6789".
        const QByteArray origin = QByteArray::number(st.code) + "." + digits(o.producer->property % 1000, 3) + "." +
                                  digits(o.producer->entity % 10000, 4);
        const bool past = kind == DayKind::Past;
        // Permit numbers run from 100001 as six digits. The series is A, B or C and the value lies
        // from 25.00 to 32.99. Issue is 3 to 10 days back and validity 5 days ahead. Past days'
        // permits are closed.
        gtaInsert(gta, c.code, digits(++permitNumber_, 6), QByteArray(1, char('A' + random_.below(3))), st.uf, "072006",
                  r.id, r.invoice, lot, origin, "B", random_.chance(0.7) ? "SR" : "TI",
                  25.0 + random_.below(800) / 100.0, Date(d.addDays(-random_.between(3, 10))), Date(d.addDays(5)),
                  bands[0][0], bands[0][1], bands[0][2], bands[0][3], bands[0][4], bands[1][0], bands[1][1],
                  bands[1][2], bands[1][3], bands[1][4], 1, 1, 0, 0, 1, 1, vaccinated, vaccinated, disqualified ? 1 : 0,
                  disqualified ? std::optional(disqualified->code) : std::nullopt,
                  disqualified ? std::optional(disqualified->description) : std::nullopt,
                  disqualified ? std::optional(Date(d.addDays(-1))) : std::nullopt,
                  disqualified ? std::optional("ESCRITORIO") : std::nullopt, past ? 1 : 0,
                  past ? std::optional(Date(d)) : std::nullopt, past ? std::optional("ESCRITORIO") : std::nullopt);
        // A disqualified permit gets one history row with result NE and its motive.
        if (disqualified) gtaHistoryInsert(gtaHistorySequence_.next(), gta, "NE", disqualified->code);
        // Untraced orders get no DIAs, so their heads keep dia = 0.
        if (!o.traced) return;
        serial_ += random_.between(1, 20);  // the herds' numbering runs on from one permit to the next
        for (Item* it : items)
            for (Head& h : it->heads) dia(h, gta, st, disqualified);
    }

    void dia(Head& h, long long gta, const State& st, const Motive* gtaMotive) {
        h.dia = diaSequence_.next();
        const long long serial = ++serial_;
        // The number is "105", the state code, the serial padded to ten digits and a check digit
        // of serial × 7 mod 10. State 52 and serial 1000005 give "10552" + "0001000005" + "5".
        h.number = "105" + QByteArray::number(st.code) + digits(serial, 10) + QByteArray::number(serial * 7 % 10);
        // About 2% of DIAs are disqualified with a random DIA motive.
        const Motive* motive = random_.chance(0.02) ? &random_.pick(kDiaMotives) : nullptr;
        // a DIA kept without the animal's ear tag has no birth either
        const bool noTag = random_.chance(0.003);
        // A DIA without an ear tag (about 0.3%) has NULL birth date, age and age class and
        // ID_SEM_BRINCO = 1. The breed is stored 1-based.
        diaInsert(h.dia, h.number, gta, kSpecies[h.species].sex, noTag ? std::nullopt : std::optional(Date(h.born)),
                  noTag ? std::nullopt : std::optional(h.months),
                  noTag ? std::nullopt : std::optional(ageClass(h.months)), h.race + 1, motive ? 1 : 0,
                  motive ? std::optional(motive->code) : std::nullopt, noTag ? std::optional(1) : std::nullopt);
        if (motive) {
            diaHistoryInsert(diaHistorySequence_.next(), h.dia, "NE", motive->code);
            // About 30% of disqualified DIAs also get a second history row for the dental
            // chronology.
            if (random_.chance(0.3)) diaHistoryInsert(diaHistorySequence_.next(), h.dia, "NE", "CRONOL");
        }
        // The head keeps its DIA's own motive first, or else its permit's, so slaughter marks it
        // NE.
        h.motive = motive ? motive->code : gtaMotive ? gtaMotive->code : nullptr;
    }

    // Every head of the day's lots in their order, read at the corral first;
    // today only the first part of them is slaughtered.
    void slaughter(const Company& c, const QDate& d, DayKind kind, const std::vector<Lot>& lots) {
        // The total counts every head in the day's lots.
        int total = 0;
        for (const Lot& l : lots)
            for (const auto& [r, it] : l.items) total += int(it->heads.size());
        // Today only two fifths are slaughtered: 100 head gives 40.
        const int slaughtered = kind == DayKind::Today ? total * 2 / 5 : total;
        // Slaughter sequences continue after the demo's for this company and day.
        int sequence = lastOf(demoSlaughters_, c.code, d);
        int done = 0;
        const Date day(d);
        for (const Lot& l : lots)
            for (const auto& [r, it] : l.items)
                for (const Head& h : it->heads) {
                    const Species& s = kSpecies[h.species];
                    // Only heads with a DIA get a corral reading, including those not slaughtered
                    // today. The reading is NE when the head carries a motive and EX otherwise.
                    if (h.dia)
                        corralReadingInsert(++corralReading_, l.id, h.dia, s.sex, ageClass(h.months), h.months,
                                            Date(h.born), h.race + 1, h.motive ? "NE" : "EX");
                    // done counts heads in lot order, so exactly the first `slaughtered` heads get
                    // a record.
                    if (done++ < slaughtered) animal(c, day, l, r->id, h, ++sequence);
                }
    }

    void animal(const Company& c, const Date& day, const Lot& l, long long receipt, const Head& h, int sequence) {
        const Species& s = kSpecies[h.species];
        const long long record = recordSequence_.next();
        std::vector<const char*> motives;
        QByteArray tag = QByteArray::number(sequence);  // an untraced animal: the line's own tag
        std::optional<long long> dia;
        const char* result = "EX";
        // About 0.3% of DIA heads lose the tag on the way; the rest use the DIA number as their
        // tag. Anomalies come from the head's motive and, about 2% of the time, a line motive.
        if (h.dia && !random_.chance(0.003)) {
            tag = h.number;
            dia = h.dia;
            if (h.motive) motives.push_back(h.motive);
            if (random_.chance(0.02)) motives.push_back(random_.pick(kLineMotives));
            if (!motives.empty()) result = "NE";
        } else if (h.dia) {
            // the ear tag lost on the way: the animal goes without its DIA
            tag = "SB";
            // Result NR with an SB anomaly and no DIA on the record. An untraced head keeps EX
            // with its sequence as tag and no anomaly unless one is added here.
            result = "NR";
            motives.push_back("SB");
        }
        std::optional<QByteArray> rfid;
        // About 70% of records with a DIA get an RFID built from the last nine digits of the DIA
        // id.
        if (dia && random_.chance(0.7)) rfid = "982000" + digits(*dia % 1000000000, 9);
        // The badge is the sequence in four digits. MANUAL is 1 when the record has no DIA, and
        // the line comes from the breed. Typification is 3 for females and 1 or 2 for males.
        // Quality is 1 about 80% of the time, otherwise 2 or 3.
        recordInsert(record, day, c.code, digits(sequence, 4), tag, dia, l.id, sequence, s.sex, ageClass(h.months),
                     h.months, h.race + 1, result, dia ? 0 : 1, kRaceLine[h.race], s.id, receipt, rfid,
                     s.sex[0] == 'F' ? 3 : random_.between(1, 2), random_.chance(0.8) ? 1 : random_.between(2, 3),
                     nullptr);
        // Each motive gives one anomaly row carrying the record's result.
        for (const char* m : motives) anomalyInsert(anomalySequence_.next(), record, result, m, "CAL");
    }

    Engine& engine_;
    sqlite3* db_;
    Random random_;
    QDate today_;
    double years_;

    std::vector<Producer> producers_;
    std::vector<QByteArray> trucks_;
    std::vector<DemoCount> demoLots_, demoSlaughters_;
    // Most counters are set by startCounters. The permit number and the DIA serial start from
    // fixed values and only grow.
    long long order_ = 0, orderItem_ = 0, receipt_ = 0, item_ = 0, lot_ = 0, invoice_ = 0, invoiceItem_ = 0,
              corralReading_ = 0, permitNumber_ = 100000, serial_ = 1000000;

    // These members are built in declaration order, after db_, so each Sequence and Insert is
    // prepared when Plant is constructed; moving them above db_ would prepare on an uninitialised
    // handle.
    Sequence gtaSequence_{db_, "ZELTA_PEC.SQ_GTA"}, diaSequence_{db_, "ZELTA_PEC.SQ_DIA"},
        recordSequence_{db_, "ZELTA_PEC.SQ_REGISTRO_ABATE"}, anomalySequence_{db_, "ZELTA_PEC.SQ_HISTORICO_ANOMALIA"},
        gtaHistorySequence_{db_, "ZELTA_PEC.SQ_HISTORICO_ANOMALIA_GTA"},
        diaHistorySequence_{db_, "ZELTA_PEC.SQ_HISTORICO_ANOMALIA_DIA"};

    // Each Insert's column list fixes the order of the values its call sites pass; only the count
    // is checked at run time.
    Insert orderInsert{
        db_,
        "ZELTA_PEC.ORDEM_COMPRA_GADO",
        {"ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA", "DATA_ABATE", "ID_ENTIDADE_PROPRIETARIO", "ID_ENTIDADE_ACESSOR",
         "ID_PROPRIEDADE_RURAL", "ID_DESTINO_ABATE", "ID_LINHA_PRODUCAO", "IMPRIMIR_ETIQUETA_COURO"}};
    Insert orderItemInsert{db_,
                           "ZELTA_PEC.ITEM_ORDEM_COMPRA_GADO",
                           {"ID_ITEM_ORDEM_COMPRA_GADO", "ID_ORDEM_COMPRA_GADO", "ID_ESPECIE_GADO"}};
    Insert receiptInsert{db_,
                         "ZELTA_PEC.RECEBIMENTO_GADO",
                         {"ID_RECEBIMENTO_GADO", "ID_ORDEM_COMPRA_GADO", "DATA_EMISSAO", "ID_PROPRIEDADE_RURAL",
                          "ID_ENTIDADE_PROPRIETARIO", "EQUIPAMENTO_CODIGO"}};
    Insert itemInsert{db_,
                      "ZELTA_PEC.ITEM_RECEBIMENTO_GADO",
                      {"ID_ITEM_RECEBIMENTO_GADO", "ID_RECEBIMENTO_GADO", "ID_ESPECIE_GADO", "QUANTIDADE"}};
    Insert lotInsert{db_,
                     "ZELTA_PEC.LOTE_ABATE",
                     {"ID_LOTE_ABATE", "ID_ORDEM_COMPRA_GADO", "SEQUENCIA", "NUMERO_LOTE", "DATA", "ID_DESTINO_ABATE",
                      "RASTREADO", "DATA_FECHAMENTO"}};
    Insert corralInsert{
        db_,
        "ZELTA_PEC.LOTE_ABATE_CURRAL",
        {"ID_LOTE_ABATE", "ID_ITEM_RECEBIMENTO_GADO", "CURRAL", "QUANTIDADE", "QUANTIDADE_EMERGENCIA", "RASTREADO"}};
    Insert invoiceInsert{db_,
                         "ZELTA_PEC.NOTA_FISCAL_PRODUTOR",
                         {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_NOTA_FISCAL_PRODUTOR", "ID_ORDEM_COMPRA_GADO",
                          "ID_PROPRIEDADE_RURAL", "ID_ENTIDADE"}};
    Insert invoiceItemInsert{db_,
                             "ZELTA_PEC.ITEM_NOTA_FISCAL_PRODUTOR",
                             {"ID_ITEM_NOTA_FISCAL_PRODUTOR", "ID_NOTA_FISCAL_PRODUTOR", "QUANTIDADE"}};
    // The 41 values passed in permit() follow this list position by position.
    Insert gtaInsert{db_,
                     "ZELTA_PEC.GTA",
                     {"ID_GTA",
                      "CODIGO_EMPRESA",
                      "NUMERO_GTA",
                      "SERIE",
                      "UF",
                      "MODELO",
                      "ID_RECEBIMENTO_GADO",
                      "ID_NOTA_FISCAL_PRODUTOR",
                      "ID_LOTE_ABATE",
                      "CODIGO_ESTAB_ORIGEM",
                      "ESPECIE_ANIMAL",
                      "MARCA_REBANHO",
                      "VALOR_GTA",
                      "DATA_EMISSAO",
                      "DATA_VALIDADE",
                      "FAIXA1_M",
                      "FAIXA2_M",
                      "FAIXA3_M",
                      "FAIXA4_M",
                      "FAIXA5_M",
                      "FAIXA1_F",
                      "FAIXA2_F",
                      "FAIXA3_F",
                      "FAIXA4_F",
                      "FAIXA5_F",
                      "BRUCELOSE",
                      "TUBERCULOSE",
                      "AIE",
                      "OUTRO",
                      "VACINA_FEBRE_AFTOSA",
                      "VACINA_BRUCELOSE",
                      "DATA_FEBRE_AFTOSA",
                      "DATA_BRUCELOSE",
                      "DESCLASSIFICADO",
                      "MOTIVO_DESCLASSIFICACAO",
                      "JUSTIFICATIVA",
                      "DATA_DESCLASSIFICACAO",
                      "USUARIO_DESCLASSIFICACAO",
                      "FECHADO",
                      "DATA_FECHAMENTO",
                      "USUARIO_FECHAMENTO"}};
    Insert gtaHistoryInsert{
        db_,
        "ZELTA_PEC.HISTORICO_ANOMALIA_GTA",
        {"ID_HISTORICO_ANOMALIA_GTA", "ID_GTA", "RESULTADO_CLASSIFICACAO", "MOTIVO_DESCLASSIFICACAO"}};
    Insert diaInsert{db_,
                     "ZELTA_PEC.DIA",
                     {"ID_DIA", "NUMERO_DIA", "ID_GTA", "SEXO", "DATA_NASCIMENTO", "IDADE_MESES", "ID_IDADE", "ID_RACA",
                      "DESCLASSIFICADO", "MOTIVO_DESCLASSIFICACAO", "ID_SEM_BRINCO"}};
    Insert diaHistoryInsert{
        db_,
        "ZELTA_PEC.HISTORICO_ANOMALIA_DIA",
        {"ID_HISTORICO_ANOMALIA_DIA", "ID_DIA", "RESULTADO_CLASSIFICACAO", "MOTIVO_DESCLASSIFICACAO"}};
    Insert corralReadingInsert{db_,
                               "ZELTA_PEC.REGISTRO_CURRAL",
                               {"ID_REGISTRO_CURRAL", "ID_LOTE_ABATE", "ID_DIA", "SEXO", "ID_IDADE", "IDADE_MESES",
                                "DATA_NASCIMENTO", "ID_RACA", "RESULTADO_CLASSIFICACAO"}};
    Insert recordInsert{db_,
                        "ZELTA_PEC.REGISTRO_ABATE",
                        {"ID_REGISTRO_ABATE",
                         "DATA_ABATE",
                         "CODIGO_EMPRESA",
                         "CRACHA",
                         "NUMERO_BRINCO",
                         "ID_DIA",
                         "ID_LOTE_ABATE",
                         "SEQUENCIA_ABATE",
                         "SEXO",
                         "ID_IDADE",
                         "IDADE_MESES",
                         "ID_RACA",
                         "RESULTADO_CLASSIFICACAO",
                         "MANUAL",
                         "ID_LINHA_ABATE",
                         "ID_ESPECIE",
                         "ID_RECEBIMENTO_GADO",
                         "TAG_RFID",
                         "ID_TIPIFICACAO",
                         "ID_QUALIDADE",
                         "PROCEDENCIA_CALHA"}};
    Insert anomalyInsert{db_,
                         "ZELTA_PEC.HISTORICO_ANOMALIA",
                         {"ID_HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE", "RESULTADO_CLASSIFICACAO",
                          "MOTIVO_DESCLASSIFICACAO", "PONTO_CONTROLE"}};
};

}  // namespace

void seedVolume(data::sqlite::Engine& engine, double years) {
    // Accepts more than 0 and at most 50 years; the negated test also rejects NaN.
    if (!(years > 0) || years > 50) throw DatabaseError(QString("volume seed: years out of range: %1").arg(years));
    Plant(engine, years).run();
}

}  // namespace hostdb
