// Sign-up without its screen: telephone normalisation, form checks, sectors, the code dialog's
// message, the users-table preparation.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "auth/code_inscription_dialog.h"
#include "auth/inscription.h"
#include "core/database_service.h"
#include "support/fixtures.h"
#include "ui/champ_telephone_whatsapp.h"

// Each row gives the typed text, the dialling code, the digits expected and whether they are
// valid. For code 243 the shortest valid result has 3 + 6 = 9 digits, so 243812345 passes and
// 243812 does not.
TEST(InscriptionTelephone, NormalisationEtValidite) {
  struct Cas {
    const char* saisie;
    const char* indicatif;
    const char* attendu;
    bool valide;
  };
  const Cas cas[] = {
      {"0812345678", "243", "243812345678", true},         // leading 0 dropped
      {"00243812345678", "243", "243812345678", true},     // "00" then the code already there
      {"+243 81 234-56.78", "243", "243812345678", true},  // separators removed
      {"812345678", "243", "243812345678", true},
      {"000812345678", "243", "243812345678", true},  // "00" dropped, then the leading zero
      {"", "243", "", false},
      {"0812", "243", "243812", false},                     // shorter than code + 6
      {"812345", "243", "243812345", true},                 // exactly code + 6
      {"8123456789012", "243", "2438123456789012", false},  // 16 digits
      {"+33 6 12 34 56 78", "33", "33612345678", true},
      {"0033612345678", "33", "33612345678", true},
      {"06 12 34 56 78", "33", "33612345678", true},
      {"2025550123", "1", "12025550123", true},
  };
  for (const auto& c : cas) {
    // Validity is judged on the normalised number, not on the typed text. Empty input stays empty
    // instead of becoming a bare "243".
    const QString n = normalizeWhatsappNumber(QString::fromLatin1(c.indicatif), QString::fromUtf8(c.saisie));
    EXPECT_EQ(n, QString::fromLatin1(c.attendu)) << c.saisie;
    EXPECT_EQ(telephone::estValide(n, QString::fromLatin1(c.indicatif)), c.valide) << c.saisie;
  }
}

// Splits a full number into a country and the digits left to show in the field. "24281234567" has
// neither "+" nor "00", yet its 242 is recognised: the country becomes CG and 81234567 remains.
TEST(InscriptionTelephone, NumeroInitial) {
  struct Cas {
    const char* numero;
    const char* pays;
    const char* saisie;
  };
  const Cas cas[] = {
      {"0812345678", "CD", "812345678"},    // national number under the preset country
      {"+33612345678", "FR", "612345678"},  // a known dialling code selects its country
      {"0032470123456", "BE", "470123456"},
      {"24281234567", "CG", "81234567"},
      {"12345", "CD", "12345"},  // too short for a code: kept as digits
  };
  for (const auto& c : cas) {
    // The preset country is CD for every row, so FR, BE and CG can only come from the number
    // itself.
    const auto r = telephone::appliquerInitial(QString::fromLatin1(c.numero), *telephone::paysDeCode("CD"));
    EXPECT_EQ(r.pays.iso, QString::fromLatin1(c.pays)) << c.numero;
    EXPECT_EQ(r.saisie, QString::fromLatin1(c.saisie)) << c.numero;
  }
}

TEST(InscriptionTelephone, ChampRapporteEtSeVerifie) {
  ChampTelephoneWhatsapp champ(QStringLiteral("Numéro WhatsApp"));
  QList<QStringList> rapports;
  // Connected before show(), because the first report is sent when the field appears. The four
  // arguments are flattened into one list of strings so that a single comparison covers them all.
  QObject::connect(&champ, &ChampTelephoneWhatsapp::change,
                   [&](const QString& n, const QString& i, const QString& p, bool v) {
                     rapports << QStringList{n, i, p, v ? "1" : "0"};
                   });
  champ.show();
  ASSERT_EQ(rapports.size(), 1);  // once when first shown
  EXPECT_EQ(rapports.last(), (QStringList{"", "243", "CD", "0"}));
  EXPECT_EQ(champ.valider(), QStringLiteral("Champ obligatoire"));

  auto* saisie = champ.findChild<QLineEdit*>(QStringLiteral("numeroTelephone"));
  saisie->setText(QStringLiteral("0812"));
  // setText() does not emit textEdited, which Qt keeps for edits by the user, so the signal is
  // emitted by hand to imitate typing.
  Q_EMIT saisie->textEdited(saisie->text());
  EXPECT_EQ(champ.erreur(), QStringLiteral("Numéro invalide"));
  EXPECT_EQ(rapports.last(), (QStringList{"243812", "243", "CD", "0"}));

  saisie->setText(QStringLiteral("0812345678"));
  Q_EMIT saisie->textEdited(saisie->text());
  EXPECT_TRUE(champ.erreur().isEmpty());
  EXPECT_EQ(champ.findChild<QLabel*>(QStringLiteral("telephoneEnregistre"))->text(),
            QStringLiteral("Sera enregistré : 243812345678"));

  // The field still holds 0812345678: the leading 0 is dropped and 33 put in front, giving
  // 33812345678. The change of country must send a report without any new typing.
  champ.setPays(QStringLiteral("FR"));  // a new country re-reads the same digits
  EXPECT_EQ(rapports.last(), (QStringList{"33812345678", "33", "FR", "1"}));
  // Letters are refused as they are typed.
  int pos = 0;
  // validate() takes its text and position by non-const reference, hence the named variables.
  // Invalid, unlike Intermediate, makes a line edit reject the keystroke.
  QString lettres = QStringLiteral("81a");
  EXPECT_EQ(saisie->validator()->validate(lettres, pos), QValidator::Invalid);
}

// verifier() returns a map from field name to message, and an empty map means the form is
// accepted. The complete form has no telephone and still passes, because the number is judged
// separately by telephoneAccepte().
TEST(InscriptionFormulaire, ChampsObligatoires) {
  inscription::Saisie pleine;
  pleine.nom = "Amani Kasongo";
  pleine.entreprise = "Boutique Amani";
  pleine.adresse = "Av. Lumumba 12";
  pleine.email = "amani@exemple.cd";
  pleine.motDePasse = "secret";
  pleine.devise = "USD";
  pleine.secteur = "PHARMACIE";
  EXPECT_TRUE(inscription::verifier(pleine).isEmpty());

  const QList<QPair<QString, QString inscription::Saisie::*>> champs = {
      {"nom", &inscription::Saisie::nom},         {"entreprise", &inscription::Saisie::entreprise},
      {"adresse", &inscription::Saisie::adresse}, {"email", &inscription::Saisie::email},
      {"mdp", &inscription::Saisie::motDePasse},  {"devise", &inscription::Saisie::devise},
      {"secteur", &inscription::Saisie::secteur}};
  // A pointer to member blanks one field at a time on a fresh copy of the complete form, so the
  // result must hold that field's key and no other.
  for (const auto& [nom, membre] : champs) {
    inscription::Saisie vide = pleine;
    vide.*membre = QString();
    EXPECT_EQ(inscription::verifier(vide), (QMap<QString, QString>{{nom, "Champ obligatoire"}}))
        << nom.toStdString();
    inscription::Saisie espaces = pleine;
    espaces.*membre = "   ";  // only emptiness counts
    EXPECT_TRUE(inscription::verifier(espaces).isEmpty()) << nom.toStdString();
  }
  EXPECT_EQ(inscription::verifier(inscription::Saisie{}).size(), 7);

  inscription::Saisie tel = pleine;
  tel.telephone = "243812345678";
  tel.telephoneValide = false;
  EXPECT_FALSE(inscription::telephoneAccepte(tel));
  tel.telephoneValide = true;
  EXPECT_TRUE(inscription::telephoneAccepte(tel));
  // The valid flag is still true here, which shows that it is not enough without a number.
  tel.telephone.clear();
  EXPECT_FALSE(inscription::telephoneAccepte(tel));
}

TEST(InscriptionFormulaire, TrenteHuitSecteursDansLesDeuxOrdres) {
  const QStringList portrait = inscription::secteurs(false);
  const QStringList paysage = inscription::secteurs(true);
  ASSERT_EQ(portrait.size(), 38);
  // A set drops duplicates, so 38 entries left means that no sector is listed twice.
  EXPECT_EQ(QSet<QString>(portrait.begin(), portrait.end()).size(), 38);
  EXPECT_EQ(portrait.first(), "VENTE EN GROS ET DETAIL");
  EXPECT_EQ(portrait.last(), "PARKING");
  EXPECT_EQ(portrait.mid(25, 3), (QStringList{"ONG", "TRANSPORT ET LOGISTIQUE", "EPARGNE ET CREDIT"}));
  EXPECT_EQ(paysage.mid(25, 3), (QStringList{"EPARGNE ET CREDIT", "ONG", "TRANSPORT ET LOGISTIQUE"}));
  QStringList a = portrait, b = paysage;
  // Removed from the highest index down, since each removal shifts what follows. Taking 25 out
  // first would move the old 27 to 26, and the next call would remove the wrong entry.
  a.removeAt(27);
  a.removeAt(26);
  a.removeAt(25);
  b.removeAt(27);
  b.removeAt(26);
  b.removeAt(25);
  EXPECT_EQ(a, b);  // every other place the same
  EXPECT_EQ(inscription::devises(), (QStringList{"FC", "USD", "EURO", "FCFA"}));
}

// The sentence is built from the channels flagged true in the reply. With neither flagged, the
// server's own message is used, and without one a fixed sentence. The spam hint comes with e-mail,
// the "same code" note only when both channels were used.
TEST(InscriptionCode, MessageDEnvoi) {
  const QString memeCode =
      "\n\nC'est le MÊME code sur WhatsApp et par e-mail : utilisez celui que vous recevez en premier.";
  const QString spam = "\nPas d'e-mail ? Regardez dans « Spam » ou « Indésirables ».";
  struct Cas {
    QJsonObject reponse;
    QString attendu;
  };
  // A validity of 20 minutes is read even when sent as the text "20", but a missing value or "10
  // min" falls back to 15.
  const QList<Cas> cas = {
      {{{"whatsapp", true}, {"telephone_masque", "+24381•••67"}, {"expire_minutes", 10}},
       "Code envoyé par WhatsApp au +24381•••67. Il est valable 10 minutes."},
      {{{"email", true}, {"email_masque", "a•••@x.cd"}},
       "Code envoyé par e-mail à a•••@x.cd. Il est valable 15 minutes." + spam},
      {{{"whatsapp", true},
        {"telephone_masque", "T"},
        {"email", true},
        {"email_masque", "E"},
        {"expire_minutes", "20"}},
       "Code envoyé par WhatsApp au T et par e-mail à E. Il est valable 20 minutes." + memeCode + spam},
      {{{"whatsapp", "true"}, {"email", "true"}, {"message", "Regardez votre téléphone."}},
       "Regardez votre téléphone."},  // text "true" is not a flag
      {{}, "Un code de vérification vous a été envoyé."},
      {{{"whatsapp", true}, {"telephone_masque", "T"}, {"expire_minutes", "10 min"}},
       "Code envoyé par WhatsApp au T. Il est valable 15 minutes."},
  };
  for (const auto& c : cas) EXPECT_EQ(CodeInscriptionDialog::_messageEnvoi(c.reponse), c.attendu);

  EXPECT_EQ(CodeInscriptionDialog::_entier(QJsonValue(45), 60), 45);
  EXPECT_EQ(CodeInscriptionDialog::_entier(QJsonValue("30"), 60), 30);
  // The second argument is the fallback. It is 7 here so that the result cannot be mistaken for a
  // successful reading of "60.0": only text in plain integer form is converted, and a fractional
  // number such as 12.5 falls back too.
  EXPECT_EQ(CodeInscriptionDialog::_entier(QJsonValue("60.0"), 7), 7);
  EXPECT_EQ(CodeInscriptionDialog::_entier(QJsonValue("abc"), 60), 60);
  EXPECT_EQ(CodeInscriptionDialog::_entier(QJsonValue(""), 7), 7);
  EXPECT_EQ(CodeInscriptionDialog::_entier(QJsonValue(12.5), 60), 60);
  // A default QJsonValue is null, the case of a reply carrying no value.
  EXPECT_EQ(CodeInscriptionDialog::_entier(QJsonValue(), 60), 60);
}

// Adds nothing to TestDonnees; GoogleTest names the suite after the fixture class, so this gives
// the table tests a name of their own.
class InscriptionTableLogin : public TestDonnees {};

// The columns the other screens rely on come from the schema, with the defaults a new row takes.
TEST_F(InscriptionTableLogin, ColonnesDuSchemaEtLeursDefauts) {
  ouvrirBasePrete();
  auto& db = DatabaseService::instance();
  QStringList apres;
  for (const Row& r : db.rawQuery("PRAGMA table_info(login)")) apres << r.value("name").toString();
  for (const char* c :
       {"vente_perte", "gerer_produit_par_fournisseur", "tel_agent", "acces_caisse", "faire_vente"})
    EXPECT_TRUE(apres.contains(c)) << c;
  // contains() would also accept a repeated name; count() requires the column exactly once.
  EXPECT_EQ(apres.count("exporter"), 1);
  // Only the e-mail is given, so the values read back below are the ones the table fills in by
  // itself. The row also guarantees that first() has something to return.
  db.insert("login", {{"email", "x@y.cd"}});
  const Row r = db.query("login", {{"faire_vente", "tel_agent", "points_par_montant"}}).first();
  EXPECT_EQ(r.value("faire_vente").toString(), "oui");
  EXPECT_EQ(r.value("tel_agent").toString(), "");
  EXPECT_EQ(r.value("points_par_montant").toString(), "1");
}
