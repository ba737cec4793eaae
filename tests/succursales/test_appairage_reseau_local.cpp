#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>

#include "core/horloge.h"
#include "core/serveur_http.h"
#include "succursales/appairage_reseau_local.h"
#include "support/fixtures.h"

namespace {

namespace ap = appairageReseauLocal;

constexpr qint64 kMinute = 60'000;
constexpr qint64 kHeure = 60 * kMinute;

class AppairageReseauLocal : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    horloge::fixer(QDateTime(QDate(2027, 1, 4), QTime(8, 0)));
    ap::charger();
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }

  static RequeteHttp requete(const QString& adresse, const QByteArray& corps, const QByteArray& jeton = {}) {
    RequeteHttp r;
    r.methode = QStringLiteral("POST");
    r.chemin = QString::fromLatin1(ap::kRoute);
    r.adresseDistante = adresse;
    r.corps = corps;
    if (!jeton.isEmpty()) r.entetes.append({QByteArrayLiteral("Authorization"), "Bearer " + jeton});
    return r;
  }
  static ReponseHttp essayer(const QString& adresse, const QString& code, const QString& nom = {}) {
    return ap::appairer(requete(adresse, QJsonDocument(QJsonObject{{"code", code}, {"nom", nom}}).toJson()));
  }
  static QByteArray jeton(const ReponseHttp& r) {
    return QJsonDocument::fromJson(r.corps).object().value("jeton").toString().toLatin1();
  }
  // The n-th code a guesser tries: never the one shown, as a guesser's misses all are.
  static QString faux(int n) {
    return QStringLiteral("%1").arg((ap::code().toInt() + 1 + n % 999'999) % 1'000'000, 6, 10,
                                    QLatin1Char('0'));
  }
  static int attenteS(const ReponseHttp& r) {
    for (const auto& [cle, valeur] : r.entetes)
      if (cle == "Retry-After") return valeur.toInt();
    return -1;
  }
  static void avancer(qint64 ms) { horloge::avancer(ms); }
};

// A working day of guessing, from one address and from eight, each trying again the moment it may
// (and sending the right code while it waits): a handful of codes compared, the code shown never
// changed by a miss, and the shop's terminal, whose user reads the code and types it 20 s later,
// pairs every half hour meanwhile.
TEST_F(AppairageReseauLocal, UnDevineurNeTrouvePasLeCodeEnUneJourneeNiDUneNiDeHuitAdresses) {
  for (const int adresses : {1, 8}) {
    SCOPED_TRACE(adresses);
    ap::charger();
    const qint64 debut = horloge::epochMs(), fin = debut + 10 * kHeure;
    QVector<qint64> prochain(adresses, debut);
    qint64 lecture = debut + kMinute, envoi = -1;
    QString lu;
    int compares = 0, essai = 0, appairages = 0, terminalRefuse = 0, codeChange = 0, attenteTrahie = 0;
    // Past this, the code is as good as found.
    constexpr int kPlafond = 2000;
    while (compares < kPlafond) {
      qint64 t = envoi >= 0 ? envoi : lecture;
      for (const qint64 p : prochain) t = std::min(t, p);
      if (t >= fin) break;
      if (t > horloge::epochMs()) avancer(t - horloge::epochMs());
      if (t == envoi) {
        const ReponseHttp r = essayer(QStringLiteral("10.0.0.50"), lu, QStringLiteral("Caisse 2"));
        ++(r.statut == 200 ? appairages : terminalRefuse);
        envoi = -1;
        lecture = t + 30 * kMinute;
        continue;
      }
      if (envoi < 0 && t == lecture) {
        lu = ap::code();
        envoi = t + 20'000;
        continue;
      }
      for (int i = 0; i < adresses; ++i) {
        if (prochain[i] != t) continue;
        const QString adresse = QStringLiteral("10.0.0.%1").arg(7 + i);
        const QString avant = ap::code();
        const ReponseHttp r = essayer(adresse, faux(essai++));
        if (r.statut == 429) {
          // While it waits, even the right code tells it nothing.
          if (essayer(adresse, ap::code()).statut != 429) ++attenteTrahie;
          prochain[i] = t + qint64(attenteS(r)) * 1000;
          continue;
        }
        ASSERT_EQ(r.statut, 403) << r.corps.toStdString();
        ++compares;
        if (ap::code() != avant) ++codeChange;
        prochain[i] = t + 1;  // as fast as it may
      }
    }
    RecordProperty(QStringLiteral("codes_compares_%1_adresses").arg(adresses).toStdString(), compares);
    // From eight addresses, fewer than 1 chance in 1000 a day: the code holds for years of days.
    EXPECT_LT(compares, 1000);
    EXPECT_EQ(codeChange, 0);
    EXPECT_EQ(attenteTrahie, 0);
    EXPECT_EQ(terminalRefuse, 0);
    EXPECT_GE(appairages, 19);
    EXPECT_FALSE(ap::vue().suspendu);
  }
}

// A source's waits grow from a minute to half an hour, and nothing else changes for the others; a
// source that pairs or stays quiet a day starts again with its free tries.
TEST_F(AppairageReseauLocal, LAttenteDUneSourceDoubleJusquAUneDemiHeure) {
  const QString code = ap::code();
  const QString devineur = QStringLiteral("10.0.0.7");
  for (int i = 1; i < ap::kEssaisLibres; ++i) {
    const ReponseHttp r = essayer(devineur, faux(i));
    EXPECT_EQ(r.statut, 403);
    EXPECT_EQ(attenteS(r), -1);
  }
  const int attendues[] = {60, 120, 240, 480, 960, 1800, 1800};
  for (const int s : attendues) {
    SCOPED_TRACE(s);
    const ReponseHttp r = essayer(devineur, faux(s));
    EXPECT_EQ(r.statut, 403);
    EXPECT_TRUE(QString::fromUtf8(r.corps).contains("Réessayez dans ")) << r.corps.toStdString();
    // Not a miss more: the wait stays what it was.
    const ReponseHttp attente = essayer(devineur, ap::code());
    EXPECT_EQ(attente.statut, 429);
    EXPECT_EQ(attenteS(attente), s);
    EXPECT_TRUE(
        QString::fromUtf8(attente.corps).startsWith("Trop de codes d'appairage faux depuis ce poste"));
    if (s == 60) {
      EXPECT_EQ(ap::code(), code);
    }
    avancer(qint64(s) * 1000 - 1);
    EXPECT_EQ(essayer(devineur, ap::code()).statut, 429);
    avancer(1);
  }
  // Another address, even one that mistyped, is served at once.
  EXPECT_EQ(essayer(QStringLiteral("10.0.0.8"), faux(1)).statut, 403);
  const ReponseHttp ok = essayer(QStringLiteral("10.0.0.8"), ap::code(), QStringLiteral("Caisse 2"));
  ASSERT_EQ(ok.statut, 200);
  EXPECT_EQ(ok.journal, true);
  // A quiet day forgives the guesser its misses.
  avancer(ap::kOubliSourceMs);
  for (int i = 1; i < ap::kEssaisLibres; ++i) EXPECT_EQ(attenteS(essayer(devineur, faux(i))), -1);
  EXPECT_EQ(attenteS(essayer(devineur, faux(9))), 60);
}

// Many addresses at once suspend the code after kEssaisParCode misses: no address pairs with it, it
// outlives its end, and the post's "Nouveau code" opens pairing again.
TEST_F(AppairageReseauLocal, UneFouleDAdressesSuspendLeCodeJusquAuNouveauCodeDuPoste) {
  const QString code = ap::code();
  for (int i = 0; i < ap::kEssaisParCode; ++i)
    ASSERT_EQ(essayer(QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200), faux(i)).statut, 403);
  EXPECT_TRUE(ap::vue().suspendu);
  EXPECT_EQ(ap::code(), code);
  const ReponseHttp r = essayer(QStringLiteral("10.0.0.50"), code);
  EXPECT_EQ(r.statut, 403);
  EXPECT_TRUE(QString::fromUtf8(r.corps).startsWith("Code d'appairage suspendu")) << r.corps.toStdString();
  avancer(ap::kDureeCodeMs * 3);
  EXPECT_TRUE(ap::vue().suspendu);
  EXPECT_EQ(essayer(QStringLiteral("10.0.0.50"), ap::code()).statut, 403);
  ap::renouvelerCode();
  EXPECT_FALSE(ap::vue().suspendu);
  EXPECT_NE(ap::code(), code);
  EXPECT_EQ(essayer(QStringLiteral("10.0.0.50"), ap::code()).statut, 200);
}

// A code lives its minutes whatever is tried; once used it gives way to another.
TEST_F(AppairageReseauLocal, UnCodeVitSesMinutesPuisUnAutreLeRemplace) {
  const QString code = ap::code();
  EXPECT_EQ(ap::vue().finCode, horloge::epochMs() + ap::kDureeCodeMs);
  for (int i = 0; i < 3; ++i) essayer(QStringLiteral("10.0.0.7"), faux(i));
  avancer(ap::kDureeCodeMs - 1);
  EXPECT_EQ(ap::code(), code);
  avancer(1);
  const QString suivant = ap::code();
  EXPECT_NE(suivant, code);
  EXPECT_EQ(essayer(QStringLiteral("10.0.0.50"), code).statut, 403);
  EXPECT_EQ(essayer(QStringLiteral("10.0.0.50"), suivant).statut, 200);
  EXPECT_NE(ap::code(), suivant);
}

// What the post shows of the tries refused, and a log that says it once a minute per source, whatever
// the number of tries: the server's own line for each is left out.
TEST_F(AppairageReseauLocal, LesEssaisRefusesSeMontrentEtSeResumentAuJournal) {
  CaptureJournal journal;
  for (int i = 0; i < 12; ++i) {
    const ReponseHttp r = essayer(QStringLiteral("10.0.0.7"), faux(i));
    EXPECT_FALSE(r.journal);
  }
  essayer(QStringLiteral("10.0.0.9"), faux(1));
  ap::Vue v = ap::vue();
  ASSERT_EQ(v.refusees.size(), 2);
  EXPECT_EQ(v.refusees[0].adresse, "10.0.0.9");  // the latest first
  EXPECT_EQ(v.refusees[1].adresse, "10.0.0.7");
  EXPECT_EQ(v.refusees[1].essais, 12);
  EXPECT_EQ(v.refusees[1].attenteFin, horloge::epochMs() + kMinute);
  EXPECT_EQ(journal.compte("Appairage refusé : "), 2);
  EXPECT_TRUE(journal.contient("Appairage refusé : 1 essai(s) depuis 10.0.0.7"))
      << journal.lignes().join('\n').toStdString();
  avancer(kMinute);
  essayer(QStringLiteral("10.0.0.7"), faux(13));
  EXPECT_EQ(journal.compte("Appairage refusé : "), 3);
  EXPECT_TRUE(journal.contient("Appairage refusé : 12 essai(s) depuis 10.0.0.7, en attente jusqu'à 08:03"))
      << journal.lignes().join('\n').toStdString();
  // A source that pairs is no longer shown.
  EXPECT_EQ(essayer(QStringLiteral("10.0.0.9"), ap::code()).statut, 200);
  v = ap::vue();
  ASSERT_EQ(v.refusees.size(), 1);
  EXPECT_EQ(v.refusees[0].essais, 13);
}

// The paired devices are listed by name, and one is removed alone: its token is refused, the others'
// still served, after a restart too.
TEST_F(AppairageReseauLocal, UnPosteAppaireSeRetireSeul) {
  QList<QByteArray> jetons;
  for (const char* nom : {"Caisse 2", "Caisse 3", "Tablette"}) {
    avancer(kMinute);
    const ReponseHttp r = essayer(QStringLiteral("10.0.0.%1").arg(20 + jetons.size()), ap::code(), nom);
    ASSERT_EQ(r.statut, 200);
    jetons << jeton(r);
  }
  const auto poste = [&](int i) { return ap::poste(requete({}, {}, jetons[i])); };
  ap::Vue v = ap::vue();
  ASSERT_EQ(v.postes.size(), 3);
  QStringList noms;
  for (const ap::Poste& p : v.postes) noms << p.nom + " " + p.adresse;
  EXPECT_EQ(noms, QStringList({"Caisse 2 10.0.0.20", "Caisse 3 10.0.0.21", "Tablette 10.0.0.22"}));
  EXPECT_EQ(v.postes[0].depuis, "2027-01-04 08:01:00");
  ap::oublierPoste(poste(1)->id);
  EXPECT_TRUE(poste(0) && poste(2));
  EXPECT_FALSE(poste(1));
  EXPECT_EQ(ap::nombrePostes(), 2);
  ap::charger();
  EXPECT_TRUE(poste(0) && poste(2));
  EXPECT_FALSE(poste(1));
  EXPECT_EQ(ap::vue().postes.value(1).nom, "Tablette");
}

}  // namespace
