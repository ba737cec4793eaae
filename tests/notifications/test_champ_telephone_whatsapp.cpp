/*
 * Checks the phone number field: how typed or preset digits become an international number, which
 * country is chosen and what the country sheet finds. ChampEssai shows a field and records every
 * report it emits, so a test types, then compares the last report with the text, note and error on
 * screen. The table of countries and the search are also tested directly, without a widget.
 * Congo-Kinshasa, code 243, is the country a field starts with when its number does not settle
 * another.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTest>

#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/champ_telephone_whatsapp.h"
#include "ui/theme.h"

namespace {
// One emission of the field's change signal, with its arguments in the same order as the members.
struct Rapport {
  QString numero, indicatif, pays;
  bool valide = false;
};

// A field with its reports recorded.
struct ChampEssai {
  explicit ChampEssai(const QString& initial = {}, bool actif = true)
      : champ(QStringLiteral("Numéro WhatsApp"), nullptr, actif, initial) {
    // Connected before show(), because the field reports once when first shown and tests count
    // that report.
    QObject::connect(&champ, &ChampTelephoneWhatsapp::change,
                     [this](const QString& n, const QString& i, const QString& p, bool v) {
                       rapports.append({n, i, p, v});
                     });
    champ.resize(420, 140);
    champ.show();
  }
  // Sends real key presses, so the field's own filtering applies, unlike with setText(). Reports
  // may come along the way, so tests read the last one.
  void taper(const QString& texte) {
    auto* saisie = champ.findChild<QLineEdit*>(QStringLiteral("numeroTelephone"));
    saisie->clear();
    saisie->setFocus();
    QTest::keyClicks(saisie, texte);
  }
  ChampTelephoneWhatsapp champ;
  QList<Rapport> rapports;
};

void capturerChamp(QWidget* w, const QString& nom) { capturerWidget(w, nom, 30); }

// Keeps the order of the list, which the search tests rely on.
QStringList nomsDe(const QList<PaysTelephone>& liste) {
  QStringList n;
  for (const auto& c : liste) n << c.name;
  return n;
}
}  // namespace

TEST(ChampTelephoneWhatsapp, TableDesPays) {
  const auto& t = countries();
  ASSERT_EQ(t.size(), 195);
  QSet<QString> codes;
  // Counts the dialling codes by length. Slot 4 also takes anything longer, and slot 0 would take
  // empty codes.
  int parLongueur[5] = {};
  for (const auto& c : t) {
    codes.insert(c.iso);
    ++parLongueur[qBound(0, int(c.dial.size()), 4)];
  }
  // As many distinct codes as rows means that no country is listed twice.
  EXPECT_EQ(codes.size(), 195);
  // 4 + 44 + 136 + 11 = 195, the full table, so no dialling code is empty.
  EXPECT_EQ((QList<int>{parLongueur[1], parLongueur[2], parLongueur[3], parLongueur[4]}),
            (QList<int>{4, 44, 136, 11}));
  // The table is searched whatever the case of the code.
  const PaysTelephone* cd = telephone::paysDeCode(QStringLiteral("cd"));
  ASSERT_TRUE(cd);
  EXPECT_EQ(cd->name, QStringLiteral("Congo-Kinshasa (RDC)"));
}

// What a typed local part reports under the default country.
TEST(ChampTelephoneWhatsapp, SaisieNormaliseeEtValidite) {
  struct Cas {
    const char* saisie;
    const char* numero;
    bool valide;
    const char* suffixe;
  };
  // In the first case the leading 0 is dropped and 243 put in front, which gives 243812345678. The
  // + and 00 forms lead to the same number. The sixth already starts with 243 and is left as it
  // is: ten digits are enough for the whole number.
  const Cas cas[] = {
      {"0812345678", "243812345678", true, "valide"},
      {"+243 81 234 5678", "243812345678", true, "valide"},
      {"00243812345678", "243812345678", true, "valide"},
      {"81234", "24381234", false, "invalide"},                  // 8 digits: 9 needed
      {"8123456789012", "2438123456789012", false, "invalide"},  // 16 digits
      {"2431234567", "2431234567", true, "valide"},              // already international
      {"  ", "", false, ""},
  };
  for (const Cas& c : cas) {
    ChampEssai e;
    e.taper(QString::fromUtf8(c.saisie));
    // Holds for the blank case too, since showing the field already gave one report.
    ASSERT_FALSE(e.rapports.isEmpty());
    const Rapport r = e.rapports.last();
    EXPECT_EQ(r.numero, QString::fromLatin1(c.numero)) << c.saisie;
    EXPECT_EQ(r.indicatif, "243");
    EXPECT_EQ(r.pays, "CD");
    EXPECT_EQ(r.valide, c.valide) << c.saisie;
    EXPECT_EQ(e.champ.suffixe(), QString::fromLatin1(c.suffixe)) << c.saisie;
    // The number to be saved is announced only while it is valid.
    EXPECT_EQ(e.champ.note(), c.valide ? QStringLiteral("Sera enregistré : ") + c.numero : QString())
        << c.saisie;
    // Three outcomes: no error when valid, "required" when nothing but blanks was typed, "invalid"
    // for the rest.
    EXPECT_EQ(e.champ.erreur(), c.valide ? QString()
                                : QByteArray(c.saisie).trimmed().isEmpty()
                                    ? QStringLiteral("Champ obligatoire")
                                    : QStringLiteral("Numéro invalide"))
        << c.saisie;
  }
  // Letters and other signs never reach the field.
  ChampEssai e;
  e.taper(QStringLiteral("08a1*2"));
  EXPECT_EQ(e.champ.saisie(), QStringLiteral("0812"));
}

TEST(ChampTelephoneWhatsapp, NumeroInitialEnPaysEtPartieLocale) {
  struct Cas {
    const char* initial;
    const char* pays;
    const char* saisie;
  };
  // The international prefix is removed, then a known dialling code at the start selects the
  // country. 0033612345678 becomes 33612345678, hence FR with 612345678 left. 24281234567 needs no
  // prefix to be read as CG. A bare 243 has nothing after the code, so it stays whole as the local
  // part.
  const Cas cas[] = {
      {"0033612345678", "FR", "612345678"},
      {"+1268 123 4567", "AG", "1234567"},
      {"12025550123", "CD", "12025550123"},  // no 4-, 3- or 2-digit code; 1 is never guessed
      {"243", "CD", "243"},
      {"+ ", "CD", ""},
      {"00243812345678", "CD", "812345678"},  // the current country's own code
      {"0812345678", "CD", "812345678"},
      {"24281234567", "CG", "81234567"},
  };
  for (const Cas& c : cas) {
    ChampEssai e(QString::fromUtf8(c.initial));
    EXPECT_EQ(e.champ.codePays(), QString::fromLatin1(c.pays)) << c.initial;
    EXPECT_EQ(e.champ.saisie(), QString::fromLatin1(c.saisie)) << c.initial;
    // Reported once when first shown, whatever the number.
    ASSERT_EQ(e.rapports.size(), 1) << c.initial;
    EXPECT_EQ(e.rapports.first().pays, QString::fromLatin1(c.pays));
  }
}

TEST(ChampTelephoneWhatsapp, ErreursEtChampDesactive) {
  // Showing an empty field already sends one report, with no number and not valid, but no error
  // yet.
  ChampEssai vide;
  EXPECT_TRUE(vide.champ.erreur().isEmpty());  // nothing shown before any interaction
  // valider() both returns the message and makes it visible. It sends no report of its own, as the
  // count below shows.
  EXPECT_EQ(vide.champ.valider(), QStringLiteral("Champ obligatoire"));
  EXPECT_EQ(vide.champ.erreur(), QStringLiteral("Champ obligatoire"));
  EXPECT_EQ(vide.rapports.size(), 1);
  EXPECT_EQ(vide.rapports.first().numero, QString());
  EXPECT_FALSE(vide.rapports.first().valide);

  // The form's own note shows while the number is not valid.
  vide.champ.setNote(QStringLiteral("Utilisé pour WhatsApp"));
  EXPECT_EQ(vide.champ.note(), QStringLiteral("Utilisé pour WhatsApp"));
  // A valid number replaces the form's note with the number to be saved.
  vide.taper(QStringLiteral("0812345678"));
  EXPECT_EQ(vide.champ.note(), QStringLiteral("Sera enregistré : 243812345678"));

  // 0812 is too short to be valid, yet a disabled field has nothing to correct: it gives no error
  // and does not open the sheet.
  ChampEssai inactif(QStringLiteral("0812"), false);
  EXPECT_TRUE(inactif.champ.valider().isEmpty());
  EXPECT_TRUE(inactif.champ.erreur().isEmpty());
  inactif.champ.ouvrirChoixPays();
  // Gives a sheet opened from a queued event time to appear before its absence is checked.
  epuiserEvenements();
  EXPECT_EQ(inactif.champ.findChild<FeuillePays*>(), nullptr);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerChamp(&inactif.champ, QStringLiteral("telephone_desactive"));
  }
  theme::appliquer(false);
}

TEST(ChampTelephoneWhatsapp, RechercheDuSelecteur) {
  // Accents and case are dropped, and each ligature becomes one letter: Œ gives o and Æ gives a.
  EXPECT_EQ(telephone::stripAccents(QStringLiteral("Côte ŒÆ Égypte")), QStringLiteral("cote oa egypte"));
  EXPECT_TRUE(
      nomsDe(telephone::rechercherPays(QStringLiteral("cote"))).contains(QStringLiteral("Côte d'Ivoire")));
  EXPECT_EQ(nomsDe(telephone::rechercherPays(QStringLiteral("CONGO"))),
            (QStringList{"Congo-Brazzaville", "Congo-Kinshasa (RDC)"}));
  // The + sign and the blanks around the digits do not count, so the three forms find the same
  // country.
  for (const char* q : {"+243", "243", " 243 "})
    EXPECT_EQ(nomsDe(telephone::rechercherPays(QString::fromLatin1(q))), QStringList{"Congo-Kinshasa (RDC)"})
        << q;
  // The expected number comes from the table itself, counting 24 anywhere in the code and not only
  // at its start. The lower bound of 10 keeps the comparison from passing on an almost empty
  // result.
  int avec24 = 0;
  for (const auto& c : countries()) avec24 += c.dial.contains(QStringLiteral("24"));
  const auto vingtQuatre = telephone::rechercherPays(QStringLiteral("24"));
  EXPECT_EQ(vingtQuatre.size(), avec24);
  EXPECT_GT(avec24, 10);
  for (const auto& c : vingtQuatre)
    EXPECT_TRUE(c.dial.contains(QStringLiteral("24"))) << c.name.toStdString();
  // A lone + leaves nothing to search for, which matches every country.
  EXPECT_EQ(telephone::rechercherPays(QStringLiteral("+")).size(), 195);
  EXPECT_TRUE(telephone::rechercherPays(QStringLiteral("zzz")).isEmpty());

  // Plain character-code order.
  const QStringList tous = nomsDe(telephone::rechercherPays({}));
  // An accented letter has a higher code than any plain one, so "Bé" sorts after "Bu", and names
  // that begin with an accent come after Zimbabwe.
  EXPECT_GT(tous.indexOf("Bénin"), tous.indexOf("Burundi"));
  EXPECT_GT(tous.indexOf("Sénégal"), tous.indexOf("Syrie"));
  EXPECT_EQ(tous.mid(tous.indexOf("Zimbabwe") + 1),
            (QStringList{"Égypte", "Émirats arabes unis", "Équateur", "Érythrée", "États-Unis", "Éthiopie",
                         "Îles Marshall", "Îles Salomon"}));

  // Two letters give a flag in either case. The empty code and the three-letter one give the
  // globe.
  EXPECT_EQ(flagEmoji("cd"), flagEmoji("CD"));
  EXPECT_EQ(flagEmoji("CD"), QString::fromUtf8("\xF0\x9F\x87\xA8\xF0\x9F\x87\xA9"));
  EXPECT_EQ(flagEmoji(""), QStringLiteral("🌐"));
  EXPECT_EQ(flagEmoji("COD"), QStringLiteral("🌐"));
}

// The country picked in the sheet keeps the typed digits and reports them under the new code.
TEST(ChampTelephoneWhatsapp, ChoixDuPaysParLeSelecteur) {
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QWidget fenetre;
    fenetre.resize(900, 700);
    ChampEssai e;
    e.champ.setParent(&fenetre);
    e.champ.setGeometry(40, 40, 420, 120);
    fenetre.show();
    e.taper(QStringLiteral("0612345678"));
    capturerChamp(&fenetre, QStringLiteral("telephone_champ"));
    e.champ.ouvrirChoixPays();
    FeuillePays* feuille = nullptr;
    // The sheet is a child of the field and may appear only after the call returns, so it is
    // looked up again until found, then awaited until visible.
    ASSERT_TRUE(attendreQue([&] { return (feuille = e.champ.findChild<FeuillePays*>()) != nullptr; }));
    ASSERT_TRUE(attendreQue([&] { return feuille->isVisible(); }));
    EXPECT_EQ(feuille->filtered().size(), 195);
    capturerChamp(feuille, QStringLiteral("telephone_selecteur"));
    auto* recherche = feuille->findChild<QLineEdit*>(QStringLiteral("rechercheTelephonePays"));
    recherche->setText(QStringLiteral("qqq"));
    EXPECT_TRUE(feuille->findChild<QLabel*>(QStringLiteral("aucunPays"))->isVisible());
    capturerChamp(feuille, QStringLiteral("telephone_selecteur_vide"));
    recherche->setText(QStringLiteral("france"));
    auto* liste = feuille->findChild<QListWidget*>(QStringLiteral("listeTelephonePays"));
    ASSERT_EQ(liste->count(), 1);
    // Item rectangles are in viewport coordinates, so the click must go to the viewport and not to
    // the list itself.
    const QRect r = liste->visualItemRect(liste->item(0));
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(attendreQue([&] { return e.champ.codePays() == QStringLiteral("FR"); }));
    // The field keeps the typed 0 while the report drops it: 0612345678 under code 33 becomes
    // 33612345678.
    EXPECT_EQ(e.champ.saisie(), QStringLiteral("0612345678"));
    const Rapport dernier = e.rapports.last();
    EXPECT_EQ(dernier.numero, QStringLiteral("33612345678"));
    EXPECT_EQ(dernier.indicatif, QStringLiteral("33"));
    EXPECT_EQ(dernier.pays, QStringLiteral("FR"));
    EXPECT_TRUE(dernier.valide);
    // Closing without a choice changes nothing.
    const int avant = e.rapports.size();
    e.champ.ouvrirChoixPays();
    ASSERT_TRUE(attendreQue([&] { return (feuille = e.champ.findChild<FeuillePays*>()) != nullptr; }));
    // Refusing the sheet must leave the country alone and add no report either.
    feuille->reject();
    epuiserEvenements();
    EXPECT_EQ(e.champ.codePays(), QStringLiteral("FR"));
    EXPECT_EQ(e.rapports.size(), avant);
    // The field is a member of e and not a heap object. It leaves the window here, because a
    // parent widget deletes the children it still has.
    e.champ.setParent(nullptr);
  }
  // The theme is global, so later tests must find the light one again.
  theme::appliquer(false);
}
