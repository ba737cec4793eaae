#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/executor.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/pull_commun.h"

namespace {

// A body that is not a JSON object gives an empty object, so every field read from it comes out
// empty and the expectations fail instead of the parsing.
QJsonObject reponseDeLEssai(const ReponseHttp& rep) { return QJsonDocument::fromJson(rep.corps).object(); }

class BornesColonnes : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The first test reads the column types from this base, so it must be open with its schema in
    // place.
    ouvrirBasePrete();
  }
};

// One table of bounds: a value the firm's server refuses is the one the devices' pull refuses, with the
// same reason, and a value it keeps the pull keeps, on the columns the schema declares numbers.
TEST_F(BornesColonnes, LeServeurEtLeTirageRefusentLesMemesValeurs) {
  // valeur is a QJsonValue so that a case can be a number or a text. JSON has no NaN or infinity,
  // which therefore travel as texts; 1e400 is beyond the largest double, about 1.8e308. A numeric
  // text such as 16 is kept.
  struct Cas {
    const char* table;
    const char* colonne;
    QJsonValue valeur;
    bool refusee;
  } const cas[] = {
      {"ventes", "tva", QStringLiteral("nan"), true},
      {"ventes", "tva", QStringLiteral("abc"), true},
      {"ventes", "tva", -5, true},
      {"ventes", "remise", -50, true},
      {"ventes", "pv", QStringLiteral("1e400"), true},
      {"produits", "stoc_risque", QStringLiteral("nan"), true},
      {"produits", "qte_par_gros", QStringLiteral("inf"), true},
      {"produits", "tva", QStringLiteral("16"), false},
      {"ventes", "remise", 2.5, false},
      {"produits", "qte", -3, false},        // a stock may fall below zero
      {"depenses", "montant", -1000, true},  // an expense's direction is its kind, never its sign
      {"depenses", "montant", 250.5, false},
  };
  int lid = 0;
  for (const Cas& c : cas) {
    const QString table = QString::fromLatin1(c.table), colonne = QString::fromLatin1(c.colonne);
    // QJsonDocument only writes objects and arrays, so the value is wrapped in an array: the first
    // case is traced as ventes.tva = ["nan"].
    SCOPED_TRACE(QStringLiteral("%1.%2 = %3")
                     .arg(table, colonne, QJsonDocument(QJsonArray{c.valeur}).toJson(QJsonDocument::Compact))
                     .toStdString());
    // Each case gets its own line number and key, B-1 then B-2, so no row can be taken for an
    // earlier one.
    ++lid;
    // Apart from its identifiers the row holds only the column under test, so a refusal can be put
    // down to that value.
    const QJsonObject ligne{{QStringLiteral("_lid"), lid},
                            {QStringLiteral("iu"), QStringLiteral("B-%1").arg(lid)},
                            {colonne, c.valeur}};
    RequeteHttp r;
    r.champs = {{QStringLiteral("action"), QStringLiteral("sync_") + table},
                {QStringLiteral("idm"), QStringLiteral("M1")},
                {QStringLiteral("id_suc"), QStringLiteral("S1")},
                {QStringLiteral("data"),
                 QString::fromUtf8(QJsonDocument(QJsonArray{ligne}).toJson(QJsonDocument::Compact))}};
    const QJsonObject rep =
        reponseDeLEssai(serveurEssai().appeler(QStringLiteral("/meruva/mob/api_auto_sync.php"), r));
    // When nothing was rejected, at(0) on the empty array gives an undefined value and the reason
    // reads as an empty string. This is how a kept row is recognised below.
    const QString motifServeur =
        rep.value(QStringLiteral("rejected")).toArray().at(0)[QStringLiteral("reason")].toString();
    // The set depends on the table, so it is read again for each case.
    const QSet<QString> numeriques = DatabaseService::instance().transaction(
        [&](Executor& tx) { return pull::colonnesNumeriques(tx, table); });
    const QString motifTirage = pull::motifRejet(table, ligne, numeriques);
    // For ventes.tva at -5 both reasons must be the same non-empty text and nothing is
    // acknowledged; for produits.qte at -3 both are empty and one row is acknowledged.
    EXPECT_EQ(motifServeur.isEmpty(), !c.refusee) << motifServeur.toStdString();
    EXPECT_EQ(motifServeur, motifTirage);
    EXPECT_EQ(rep.value(QStringLiteral("acked")).toArray().size(), c.refusee ? 0 : 1);
  }
}

// The hotel's online writes keep their amounts and dates within the same sense.
TEST_F(BornesColonnes, LHotelRefuseLesMontantsEtLesDatesInsenses) {
  // Sends a single field besides the identifiers and derives the key from its value, for instance
  // H-nan.
  const auto ecrire = [&](const QString& action, const QString& champ, const QString& valeur) {
    RequeteHttp r;
    r.champs = {{QStringLiteral("action"), action},
                {QStringLiteral("idm"), QStringLiteral("M1")},
                {QStringLiteral("id_suc"), QStringLiteral("S1")},
                {QStringLiteral("iu"), QStringLiteral("H-") + valeur},
                {champ, valeur}};
    return reponseDeLEssai(serveurEssai().appeler(QStringLiteral("/meruva/mob/api_hotel_mobile.php"), r));
  };
  // Not a number, negative, too large for a double, and plain text: each must be refused with a
  // message that begins with the field's name.
  for (const QString& v :
       {QStringLiteral("nan"), QStringLiteral("-5000"), QStringLiteral("1e400"), QStringLiteral("abc")}) {
    const QJsonObject rep = ecrire(QStringLiteral("enregistrer_acompte"), QStringLiteral("montant"), v);
    EXPECT_EQ(rep.value(QStringLiteral("status")).toString(), QStringLiteral("error")) << v.toStdString();
    EXPECT_TRUE(rep.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("montant : ")))
        << v.toStdString();
  }
  // The whole message is compared here: the field, the reason, then the received text in brackets.
  EXPECT_EQ(ecrire(QStringLiteral("checkout_sejour"), QStringLiteral("montant_paye"), QStringLiteral("nan"))
                .value(QStringLiteral("message")),
            QStringLiteral("montant_paye : valeur hors bornes (nan)"));
  EXPECT_EQ(
      ecrire(QStringLiteral("checkout_sejour"), QStringLiteral("date_sortie_reelle"), QStringLiteral("x"))
          .value(QStringLiteral("message")),
      QStringLiteral("date_sortie_reelle : date invalide (x)"));
  // The same request with a sensible amount succeeds, which shows that the refusals above come
  // from the value and not from a field the request lacks.
  EXPECT_EQ(ecrire(QStringLiteral("enregistrer_acompte"), QStringLiteral("montant"), QStringLiteral("5000"))
                .value(QStringLiteral("status")),
            QStringLiteral("success"));
}

}  // namespace
