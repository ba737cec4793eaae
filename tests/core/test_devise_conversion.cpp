/*
 * Checks how amounts convert between USD and FC, how the exchange rate is read from the
 * preferences, and how the two currency settings travel to the device, the local login table and
 * the server. The plain tests feed tables of inputs to functions that need no server, while the
 * DeviseConversionTest cases run against a local test server. Both settings services keep static
 * state, namely the reason for the last save, which message() turns into text. A message for a
 * failed save must therefore be requested after that save and before the next one. The preferences
 * are one shared store, so a test writes the keys it depends on before reading them.
 */
#include <QJsonValue>
#include <cmath>

#include "core/conversion_devise.h"
#include "core/conversion_fc_service.h"
#include "core/database_service.h"
#include "core/devise_defaut_service.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

TEST(ConversionDevise, ConversionsEntreDollarsEtFrancs) {
  struct Cas {
    const char* de;
    const char* vers;
    double montant;
    double taux;
    double attendu;
  };
  // FC to USD divides by the rate, 5600 / 2800 = 2, and USD to FC multiplies by it. A rate of 0,
  // 1, NaN or -5 is replaced by 2300, yet 1.5 is used as given, so 3 USD make 4.5 FC. An unknown
  // or empty code, or the same code on both sides, returns the amount unchanged.
  const Cas cas[] = {
      {"USD", "FC", 10, 2800, 28000}, {" usd ", "fc", 10, 2800, 28000},
      {"FC", "USD", 5600, 2800, 2},   {"FC", "USD", 1000, 0, 1000.0 / 2300},
      {"USD", "FC", 1, 1, 2300},      {"USD", "FC", 1, NAN, 2300},
      {"USD", "FC", 1, -5, 2300},     {"EURO", "FC", 7, 2800, 7},
      {"", "FC", 7, 2800, 7},         {"FC", "", 7, 2800, 7},
      {"fc", "FC", 7, 2800, 7},       {"USD", "FC", 3, 1.5, 4.5},
  };
  for (const auto& c : cas)
    EXPECT_DOUBLE_EQ(
        convertirVersDeviseTotal(QString::fromUtf8(c.de), QString::fromUtf8(c.vers), c.montant, c.taux),
        c.attendu)
        << c.de << " -> " << c.vers << " au taux " << c.taux;
}

TEST(ConversionDevise, DeviseDuMontantSaisi) {
  // The sector is compared without regard to case. In these sectors the currency picked for the
  // amount, the first argument, wins over the second.
  for (const char* s : {"RESTAURANT", "Restaurant", "SUPERMARCHE", "SALON DE COIFFURE MIXTE", "CLINIQUE",
                        "HOPITAL", "CABINET MEDICAL", "CENTRE DE SANTE"}) {
    EXPECT_TRUE(secteurAvecSelecteurDeviseMontant(QString::fromUtf8(s))) << s;
    EXPECT_EQ(deviseSaisieEffective(QStringLiteral("USD"), QStringLiteral("FC"), QString::fromUtf8(s)),
              QStringLiteral("USD"));
  }
  // The sector must match in full: the plural "RESTAURANTS" is not accepted as a form of
  // "RESTAURANT". Outside the list the picked USD is ignored and FC applies.
  for (const char* s : {"RESTAURANTS", "BOUTIQUE", ""}) {
    EXPECT_FALSE(secteurAvecSelecteurDeviseMontant(QString::fromUtf8(s))) << s;
    EXPECT_EQ(deviseSaisieEffective(QStringLiteral("USD"), QStringLiteral("FC"), QString::fromUtf8(s)),
              QStringLiteral("FC"));
  }
}

TEST(ConversionDevise, LectureDesValeurs) {
  struct CasDevise {
    QVariant valeur;
    std::optional<QString> attendu;
  };
  // nullopt means that there is no currency to apply, which covers blank text, an invalid variant,
  // a JSON null and the word "null" itself. Other values become trimmed, upper-case text, even a
  // number: 12 gives "12".
  const CasDevise devises[] = {
      {QStringLiteral(" usd "), QStringLiteral("USD")},
      {QStringLiteral("null"), std::nullopt},
      {QStringLiteral("NULL"), std::nullopt},
      {QStringLiteral("  "), std::nullopt},
      {QVariant(), std::nullopt},
      {QJsonValue(QJsonValue::Null).toVariant(), std::nullopt},
      {QStringLiteral("Fcfa"), QStringLiteral("FCFA")},
      {QVariant(12), QStringLiteral("12")},
  };
  for (const auto& c : devises)
    EXPECT_EQ(DeviseDefautService::lire(c.valeur), c.attendu) << qPrintable(c.valeur.toString());

  struct CasFc {
    QVariant valeur;
    std::optional<bool> attendu;
  };
  // Only the word "oui", trimmed and in either case, turns the setting on; "1" and a boolean true
  // both give false. nullopt stays distinct from false so that a missing value does not switch the
  // setting off.
  const CasFc fcs[] = {
      {QStringLiteral("OUI"), true},  {QStringLiteral(" oui "), true},
      {QStringLiteral("non"), false}, {QStringLiteral("1"), false},
      {QVariant(true), false},        {QStringLiteral("Null"), std::nullopt},
      {QString(), std::nullopt},      {QJsonValue().toVariant(), std::nullopt},
  };
  for (const auto& c : fcs)
    EXPECT_EQ(ConversionFcService::lire(c.valeur), c.attendu) << qPrintable(c.valeur.toString());
}

// Gives each test a running test server, clean service state and the session of an administrator
// of company F1. Tests that need another role, or an incomplete session, overwrite these
// preferences.
class DeviseConversionTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check the lines
    // below would go on with a server that may not have started.
    if (HasFatalFailure()) return;
    // The reason for the last save is static and would otherwise carry over from one test to the
    // next.
    DeviseDefautService::reinitialiserEtat();
    ConversionFcService::reinitialiserEtat();
    prefs().setString(QStringLiteral("idm"), QStringLiteral("F1"));
    prefs().setString(QStringLiteral("id"), QStringLiteral("7"));
    // The spaces and the capital are deliberate test input: the administrator check has to
    // recognise the role in spite of them.
    prefs().setString(QStringLiteral("role"), QStringLiteral(" Admin "));
  }
  static PreferencesStore& prefs() { return PreferencesStore::instance(); }
  // The marker tells a key that was never written from one that holds an empty text.
  QString pref(const char* cle) { return prefs().texte(QString::fromUtf8(cle), QStringLiteral("<absent>")); }
  // Reads the test server's own database, so a test can see what was really stored there and not
  // just what was sent. The company is fixed to F1, the idm that SetUp puts in the session.
  QString surServeur(const char* cle) {
    const Rows r = serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b.rawQuery(QStringLiteral("SELECT valeur FROM reglages_entreprise WHERE idm = 'F1' AND cle = ?"),
                        {QString::fromUtf8(cle)});
    });
    return r.isEmpty() ? QStringLiteral("<absent>") : r.first().first().toString();
  }
  void repondre(int statut, const QByteArray& corps) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    // The canned reply serves a single request, after which the server answers normally again.
    // ReponsesDuServeur relies on this for its final successful save.
    c.fois = 1;
    serveurEssai().setComportement(cheminsEssai::kFactureReglages, c);
  }
};

TEST_F(DeviseConversionTest, AppliquerDepuisLeServeur) {
  prefs().setString(QStringLiteral("devise"), QStringLiteral("FC"));
  prefs().setString(QStringLiteral("convertir_enfc"), QStringLiteral("oui"));
  // A record without the fields, or with null ones, keeps the device's settings.
  DeviseDefautService::appliquerDepuisServeur(prefs(), QJsonValue(QJsonValue::Undefined).toVariant());
  DeviseDefautService::appliquerDepuisServeur(prefs(), QStringLiteral("null"));
  ConversionFcService::appliquerDepuisServeur(prefs(), QJsonValue(QJsonValue::Null).toVariant());
  EXPECT_EQ(pref("devise") + QLatin1Char('/') + pref("convertir_enfc"), QStringLiteral("FC/oui"));
  DeviseDefautService::appliquerDepuisServeur(prefs(), QStringLiteral(" usd"));
  // A text that is present but not "oui" counts as an answer and writes "non", unlike the null
  // values above, which leave the preference alone.
  ConversionFcService::appliquerDepuisServeur(prefs(), QStringLiteral("peut-etre"));
  EXPECT_EQ(pref("devise") + QLatin1Char('/') + pref("convertir_enfc"), QStringLiteral("USD/non"));
  ConversionFcService::appliquerDepuisServeur(prefs(), QStringLiteral("OUI"));
  EXPECT_EQ(pref("convertir_enfc"), QStringLiteral("oui"));
}

// Every conversion takes the kept rate by one rule: read as typed, and unusable (no number, 0, 1,
// negative) gives the default, whatever the type the preference was kept in.
TEST_F(DeviseConversionTest, TauxEffectifDeLaPreference) {
  // The typed form "2 650,5" has a space between thousands and a decimal comma. The value 1
  // appears both as text and as an integer because the stored type must not change the outcome.
  const struct {
    QVariant kept;
    double attendu;
  } cas[] = {{QStringLiteral("2 650,5"), 2650.5},
             {QStringLiteral("2800"), 2800},
             {2750.0, 2750},
             {QStringLiteral("1"), 2300},
             {1, 2300},
             {QStringLiteral("0"), 2300},
             {QStringLiteral("-2800"), 2300},
             {QStringLiteral("abc"), 2300},
             {QString(), 2300}};
  for (const auto& c : cas) {
    prefs().setValeur(QStringLiteral("taux"), c.kept);
    EXPECT_DOUBLE_EQ(tauxChange::preference(), c.attendu) << c.kept.toString().toStdString();
    // Converting 1 USD gives back the rate itself, so this shows that the conversion does not
    // replace a rate the reader has already settled.
    EXPECT_DOUBLE_EQ(convertirVersDeviseTotal("USD", "FC", 1, tauxChange::preference()), c.attendu);
  }
  prefs().setString(QStringLiteral("taux"), QStringLiteral("1"));
  // The argument takes the place of the default 2300 when the kept rate is unusable.
  EXPECT_DOUBLE_EQ(tauxChange::preference(2800), 2800);
}

// The documents with a rule of their own for a rate that cannot convert: each variant from the one
// reader, so "2650,5" reads as typed everywhere (the sales report used to read it as 0).
TEST_F(DeviseConversionTest, VariantesNommeesDuTaux) {
  // The readers part ways on bad rates. For "abc" the report and the till give 0, the order ticket
  // and the clinic stay 1, and mobile payment and the terminal bill 2800. For "-5" most pass the
  // negative on, but mobile payment gives 2800 and the till 0. Mobile payment is also the one that
  // replaces a rate of 1.
  const struct {
    std::optional<QVariant> kept;  // nothing: the preference is absent
    double rapport, mobile, ticket, addition, clinique, caisse;
    const char* profilRefuse;  // what a profile save sends when the rate typed is refused
  } cas[] = {
      {QStringLiteral("2 650,5"), 2650.5, 2650.5, 2650.5, 2650.5, 2650.5, 2650.5, "2 650,5"},
      {2750.0, 2750, 2750, 2750, 2750, 2750, 2750, "2750"},
      {QStringLiteral("abc"), 0, 2800, 1, 2800, 1, 0, "abc"},
      {QStringLiteral("1"), 1, 2800, 1, 1, 1, 1, "1"},
      {QStringLiteral("-5"), -5, 2800, -5, -5, -5, 0, "-5"},
      {std::nullopt, 0, 2800, 0, 0, 1, 0, ""},
  };
  for (const auto& c : cas) {
    // An absent preference is a case of its own and not the same as unreadable text: the terminal
    // bill gives 0 when the key is missing but 2800 for "abc". The key has to be removed, since
    // the previous row left a value in it.
    if (c.kept)
      prefs().setValeur(QStringLiteral("taux"), *c.kept);
    else
      prefs().remove(QStringLiteral("taux"));
    const std::string nom = c.kept ? c.kept->toString().toStdString() : "absent";
    EXPECT_DOUBLE_EQ(tauxChange::rapport(), c.rapport) << nom;
    EXPECT_DOUBLE_EQ(tauxChange::paiementMobile(), c.mobile) << nom;
    EXPECT_DOUBLE_EQ(tauxChange::ticketCommande(), c.ticket) << nom;
    EXPECT_DOUBLE_EQ(tauxChange::additionTerminal(), c.addition) << nom;
    EXPECT_DOUBLE_EQ(tauxChange::sejourClinique(), c.clinique) << nom;
    EXPECT_DOUBLE_EQ(tauxChange::caisse(), c.caisse) << nom;
    // "0,5" is refused, so the kept text goes out exactly as stored, "2 650,5" included. An
    // accepted rate is normalised instead: "2 800,5" becomes "2800.5".
    EXPECT_EQ(tauxChange::texteProfil(QStringLiteral("0,5")), QString::fromUtf8(c.profilRefuse)) << nom;
    EXPECT_EQ(tauxChange::texteProfil(QStringLiteral("2 800,5")), QStringLiteral("2800.5")) << nom;
  }
}

TEST(ConversionDevise, DollarsEtFrancsAuxCodesExacts) {
  // Codes must match exactly here, so "usd" and "FCFA" leave the amount as it is. The two
  // functions differ in two places: 1000 FC at 2800 is 0.357... for usdFc but 0.36 for mobile
  // payment, which rounds to cents, and 10 USD at rate 0 becomes 0 for usdFc but stays 10 for
  // mobile payment. With the same currency on both sides nothing is rounded, so 1.005 survives.
  const struct {
    const char *de, *vers;
    double montant, taux, usdFc, mobile;
  } cas[] = {
      {"USD", "FC", 10, 2800, 28000, 28000},
      {"FC", "USD", 5600, 2800, 2, 2},
      {"FC", "USD", 1000, 2800, 1000.0 / 2800, 0.36},
      {"USD", "FC", 33.333, 2800, 93332.4, 93332.4},
      {"FC", "USD", 1000, 0, 1000, 1000},
      {"USD", "FC", 10, 0, 0, 10},
      {"usd", "FC", 10, 2800, 10, 10},
      {"FCFA", "USD", 7, 2800, 7, 7},
      {"FC", "FC", 1.005, 2800, 1.005, 1.005},
  };
  for (const auto& c : cas) {
    const QString de = QString::fromUtf8(c.de), vers = QString::fromUtf8(c.vers);
    EXPECT_DOUBLE_EQ(conversionDevise::usdFc(c.montant, de, vers, c.taux), c.usdFc) << c.de << c.montant;
    EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(c.montant, de, vers, c.taux), c.mobile)
        << c.de << c.montant;
  }
}

TEST_F(DeviseConversionTest, AdministrateurAccepteParLeServeur) {
  // The local database must be open before the login rows are inserted, and the saves below update
  // that table.
  ouvrirBasePrete();
  prefs().setString(QStringLiteral("email"), QStringLiteral("chef@exemple.cd"));
  DatabaseService& db = DatabaseService::instance();
  // Two accounts are stored so that the end of the test can show that a save changes only the row
  // whose email is in the preferences.
  db.insert(QStringLiteral("login"), Row{{QStringLiteral("email"), QStringLiteral("chef@exemple.cd")},
                                         {QStringLiteral("devise"), QStringLiteral("FC")},
                                         {QStringLiteral("convertir_enfc"), QStringLiteral("non")}});
  db.insert(QStringLiteral("login"), Row{{QStringLiteral("email"), QStringLiteral("autre@exemple.cd")},
                                         {QStringLiteral("devise"), QStringLiteral("FC")}});

  // The typed " euro " is cleaned once, and the same "EURO" must then be found in the preference,
  // in the server's table and in the posted form.
  EXPECT_TRUE(attendre(DeviseDefautService::enregistrer(QStringLiteral(" euro "))));
  EXPECT_EQ(pref("devise"), QStringLiteral("EURO"));
  EXPECT_EQ(surServeur("devise"), QStringLiteral("EURO"));
  // The whole set of fields is compared, so an extra or missing one fails the test. The idm and id
  // are the ones SetUp put in the session.
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kFactureReglages).last().champs,
            (ChampsHttp{{QStringLiteral("action"), QStringLiteral("ecrire_devise")},
                        {QStringLiteral("idm"), QStringLiteral("F1")},
                        {QStringLiteral("id"), QStringLiteral("7")},
                        {QStringLiteral("devise"), QStringLiteral("EURO")}}));
  EXPECT_EQ(DeviseDefautService::message(true, QStringLiteral("EURO")),
            QStringLiteral(
                "Devise de travail : EURO. Enregistrée pour la succursale : les autres postes l'appliqueront "
                "dans la minute. L'application ne connaît pas de taux pour cette monnaie : les "
                "conversions et les équivalences ne s'imprimeront pas."));
  // The currency is shown as typed, but it is recognised without regard to case, so "usd" does not
  // bring the warning about an unknown rate that EURO does.
  EXPECT_EQ(DeviseDefautService::message(true, QStringLiteral("usd")),
            QStringLiteral(
                "Devise de travail : usd. Enregistrée pour la succursale : les autres postes l'appliqueront "
                "dans la minute."));

  EXPECT_TRUE(attendre(ConversionFcService::enregistrer(true)));
  EXPECT_EQ(pref("convertir_enfc"), QStringLiteral("oui"));
  EXPECT_EQ(surServeur("convertir_enfc"), QStringLiteral("oui"));
  // The first argument says whether the save reached the whole company, the second which setting
  // was chosen.
  EXPECT_EQ(
      ConversionFcService::message(true, true),
      QStringLiteral("Les factures en dollars seront libellées en francs. Enregistré pour l'entreprise : les "
                     "autres postes l'appliqueront dans la minute."));

  const Rows lignes =
      db.rawQuery(QStringLiteral("SELECT email, devise, convertir_enfc FROM login ORDER BY id"));
  // Fatal on purpose, because the lines below index both rows.
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_EQ(lignes[0].value(QStringLiteral("devise")).toString() +
                lignes[0].value(QStringLiteral("convertir_enfc")).toString(),
            QStringLiteral("EUROoui"));
  EXPECT_EQ(lignes[1].value(QStringLiteral("devise")).toString(), QStringLiteral("FC"));
}

TEST_F(DeviseConversionTest, SurCePosteSeulementEtRefus) {
  CaptureJournal j;
  prefs().setString(QStringLiteral("email"), QStringLiteral("chef@exemple.cd"));  // no database open
  // A plain user may change the setting on this device only: enregistrer returns false, yet the
  // preference is written. False therefore means "not shared", not "nothing changed".
  prefs().setString(QStringLiteral("role"), QStringLiteral("User"));
  EXPECT_FALSE(attendre(ConversionFcService::enregistrer(true)));
  EXPECT_EQ(pref("convertir_enfc"), QStringLiteral("oui"));
  // With no database open the login update fails, which is logged and does not undo the
  // preference.
  EXPECT_TRUE(j.contient(QStringLiteral("ConversionFc : table login non mise a jour (")));
  EXPECT_EQ(
      ConversionFcService::message(false, true),
      QStringLiteral("Les factures en dollars seront libellées en francs sur ce poste. Appliqué sur ce poste "
                     "seulement : seul l'administrateur règle la facture de toute l'entreprise."));
  EXPECT_FALSE(attendre(DeviseDefautService::enregistrer(QStringLiteral("USD"))));
  EXPECT_EQ(DeviseDefautService::message(false, QStringLiteral("USD")),
            QStringLiteral(
                "Devise de travail : USD. Appliqué sur ce poste seulement : seul l'administrateur change la "
                "devise de l'entreprise."));
  // The role is checked before anything is sent, so neither of the two saves above produced a
  // request.
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kFactureReglages).isEmpty());

  // The role is still "User", but the message now speaks of the incomplete session: a missing idm
  // is reported ahead of the role.
  prefs().remove(QStringLiteral("idm"));
  EXPECT_FALSE(attendre(ConversionFcService::enregistrer(false)));
  EXPECT_EQ(ConversionFcService::message(false, false),
            QStringLiteral("Les factures garderont la devise des articles sur ce poste. Session incomplète : "
                           "reconnectez-vous."));
  EXPECT_EQ(pref("convertir_enfc"), QStringLiteral("non"));

  prefs().setString(QStringLiteral("devise"), QStringLiteral("FC"));
  // " null " reads as no currency, so the save stops before touching the preference and FC stays.
  // The reason is "Devise vide" although the idm is still missing, so this check comes before the
  // session one.
  EXPECT_FALSE(attendre(DeviseDefautService::enregistrer(QStringLiteral(" null "))));
  EXPECT_EQ(pref("devise"), QStringLiteral("FC"));
  EXPECT_EQ(DeviseDefautService::message(false, QStringLiteral("")),
            QStringLiteral("Devise de travail : . Devise vide. "
                           "L'application ne connaît pas de "
                           "taux pour cette monnaie : les "
                           "conversions et les équivalences ne "
                           "s'imprimeront pas."));
}

TEST_F(DeviseConversionTest, ReponsesDuServeur) {
  struct Cas {
    int statut;
    const char* corps;
    const char* raison;
  };
  // Four ways to fail: an HTTP error gives its status, a JSON error gives the server's own
  // message, and valid JSON that is not an object is called unexpected. A body that is not JSON at
  // all is treated like a lost connection.
  const Cas cas[] = {
      {404, "introuvable", "Le serveur a répondu 404."},
      {200, R"({"status":"error","message":"Refusé"})", "Refusé"},
      {200, R"(true)", "Réponse inattendue du serveur."},
      {200, "<html>", "Appliqué sur ce poste. Les autres postes l'auront dès que la connexion revient."},
  };
  for (const auto& c : cas) {
    repondre(c.statut, QByteArray(c.corps));
    // Created anew for each case, so that a line logged by one reply cannot satisfy the check of
    // the next.
    CaptureJournal j;
    EXPECT_FALSE(attendre(DeviseDefautService::enregistrer(QStringLiteral("USD")))) << c.corps;
    EXPECT_EQ(DeviseDefautService::raisonDerniereSauvegarde(), QString::fromUtf8(c.raison)) << c.corps;
    // Only the reply that cannot be parsed is logged as a failed send; the expected value is true
    // just for the "<html>" row.
    EXPECT_EQ(j.contient(QStringLiteral("DeviseDefaut : envoi impossible (")),
              c.statut == 200 && c.corps[0] == '<');
  }
  // A success empties the reason.
  EXPECT_TRUE(attendre(DeviseDefautService::enregistrer(QStringLiteral("USD"))));
  EXPECT_EQ(DeviseDefautService::raisonDerniereSauvegarde(), QString());

  // Points the application at a local port where no server is expected to listen, so the request
  // fails without any HTTP reply.
  qputenv("MERUVA_SERVEUR", "http://127.0.0.1:9");
  CaptureJournal j;
  EXPECT_FALSE(attendre(ConversionFcService::enregistrer(false)));
  EXPECT_TRUE(j.contient(QStringLiteral("ConversionFc : envoi impossible (")));
  EXPECT_EQ(
      ConversionFcService::message(false, false),
      QStringLiteral("Les factures garderont la devise des articles sur ce poste. Appliqué sur ce poste. Les "
                     "autres postes l'auront dès que la connexion revient."));
  // The environment variable outlives the test, so the fixture's address is put back for whatever
  // runs next.
  qputenv("MERUVA_SERVEUR", _serveurEssai->adresse().toUtf8());
}

}  // namespace
