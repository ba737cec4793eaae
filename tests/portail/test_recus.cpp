/*
 * Checks the parent portal's receipts at two levels: the functions that clean, group and print
 * payment rows, then the screen that loads receipts from the test server and reprints them. Both
 * levels build their rows with one helper and read the produced PDF back through one reader, so
 * the text checks run on what was really drawn. The screen tests need the session and the server's
 * answers in place before the screen is pushed. A reprint is collected from the working-copy
 * folder, once the dialog that follows it has appeared.
 */
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>

#include "auth/connexion_parent.h"
#include "core/copie_travail.h"
#include "core/taches.h"
#include "portail_support.h"
#include "secteurs/ecole/portail/parent_recus_screen.h"
#include "secteurs/ecole/portail/recu_parent_pdf.h"
#include "support/page_pdf.h"

namespace {
// The whole text serves checks where the page does not matter, the text per page serves
// pagination, and the image serves colours. A default-built value has zero pages, which is what
// reimprimer returns when it finds no file.
struct PdfRecu {
  int pages = 0;
  QString texte;
  QStringList textes;
  QImage premiere;
};

PdfRecu lirePdfRecu(const QByteArray& pdf) {
  const PdfLu lu(pdf);
  PdfRecu r;
  r.pages = lu.pages();
  r.textes = lu.textes();
  r.texte = lu.toutLeTexte(QStringLiteral("\n"));
  // 595 by 842 is A4 in points, so one pixel is one point on an A4 page. Without a page there is
  // nothing to draw and the image stays null.
  if (r.pages > 0) r.premiere = lu.image(0, QSize(595, 842));
  return r;
}

// Text extraction splits some runs at random: compared without any blank.
QString sansBlancs(QString t) {
  t.remove(QRegularExpression(QStringLiteral("\\s")));
  return t;
}

// The amount is a QJsonValue so that a test can give a number or a text such as "1 500". Other
// fields are fixed; a test that needs another value calls insert, which replaces the existing key.
QJsonObject ligneRecu(const char* facture, const char* produit, QJsonValue pv, const char* devise) {
  return QJsonObject{{"facture", facture},        {"date_operation", "2025-03-05"},
                     {"sys", "05/03/2025 09:04"}, {"mode_paiement", "M-Pesa"},
                     {"operation", "2024-2025"},  {"paye_par_parent", "1"},
                     {"produit", produit},        {"pv", pv},
                     {"devise", devise}};
}

TEST(RecuParentDonnees, LecturesNettoyageEtRegroupement) {
  // Removing the emoji leaves two spaces inside and one at the end: the inner run is folded to one
  // and the ends are trimmed.
  EXPECT_EQ(recuParent::noEmoji(QJsonValue("🏫 École  Lumière ✨")), "École Lumière");
  EXPECT_EQ(recuParent::noEmoji(QJsonValue("🏫🎓 ✨ ☀️")), "");
  // The filter must not be a plain ASCII one: dashes, bullets and superscript letters are kept.
  EXPECT_EQ(recuParent::noEmoji(QJsonValue("Frais — scolaires • 1ʳᵉ")), "Frais — scolaires • 1ʳᵉ");
  EXPECT_EQ(recuParent::noEmoji(QJsonValue(12)), "12");
  EXPECT_DOUBLE_EQ(recuParent::num(QJsonValue(7.5)), 7.5);
  // A decimal comma is read like a point; unreadable text and an absent value both count as 0.
  EXPECT_DOUBLE_EQ(recuParent::num(QJsonValue("12,5")), 12.5);
  EXPECT_DOUBLE_EQ(recuParent::num(QJsonValue("abc")), 0);
  EXPECT_DOUBLE_EQ(recuParent::num(QJsonValue(QJsonValue::Undefined)), 0);

  QJsonObject sansSys = ligneRecu("F3", "Cantine", 3, "USD");
  // A blank time must count as no time, so that dateAffichee falls back to date_operation, here
  // 2025-03-05.
  sansSys.insert("sys", "  ");
  QJsonObject zero = ligneRecu("F2", "Transport", "15000", "FC");
  zero.insert("paye_par_parent", 0);
  QJsonObject numero = ligneRecu("F4", "Uniforme", 1, "USD");
  numero.insert("paye_par_parent", 1);
  QJsonObject absent = ligneRecu("F5", "Livres", 1, "USD");
  absent.remove("paye_par_parent");
  // The F1 rows are separated by other receipts: grouping goes by number, not by neighbouring
  // rows, and receipts keep the order in which their number first appears. Seven rows thus give
  // five receipts.
  const auto recus = recuParent::grouper({ligneRecu("F1", "Minerval", 20, "USD"), zero,
                                          ligneRecu("F1", "Tenue", "10.5", "USD"), sansSys,
                                          ligneRecu("F1", "Cantine", "1 500", "FC"), numero, absent});
  ASSERT_EQ(recus.size(), 5);
  EXPECT_EQ(recus[0].facture, "F1");
  EXPECT_EQ(recus[0].lignes.size(), 3);
  EXPECT_EQ(recus[1].facture, "F2");
  EXPECT_EQ(recus[2].facture, "F3");
  // Currencies are never added together. For F1, 20 and "10.5" give 30.5 USD, while "1 500" stands
  // alone as 1500 FC; the pairs follow the order of first appearance.
  const auto t = recus[0].totaux();
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].first, "USD");
  EXPECT_DOUBLE_EQ(t[0].second, 30.5);
  EXPECT_EQ(t[1].first, "FC");
  EXPECT_DOUBLE_EQ(t[1].second, 1500);
  EXPECT_EQ(recus[0].dateAffichee(), "05/03/2025 09:04");
  EXPECT_EQ(recus[2].dateAffichee(), "2025-03-05");
  // In the order F1 to F5: text "1" is true, number 0 false, text "1" true, number 1 true, and an
  // absent key false.
  const bool parParent[] = {true, false, true, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(recus[i].payeParParent, parParent[i]) << i;
}

TEST(RecuParentDonnees, DocumentDuRecu) {
  recuParent::Document d;
  // A name made only of emoji is empty once cleaned, so the generic heading "ETABLISSEMENT
  // SCOLAIRE" is printed instead.
  d.ecole = QJsonObject{{"entreprise", "🏫🎓"}, {"adresse", "Av. Kasa-Vubu 12"}, {"telephone", "0990000000"}};
  // The blank section must be skipped when the class is composed, giving "6e - Latin-Philo"
  // without an empty part between two dashes.
  d.apprenant = QJsonObject{{"matricule", "A001"},
                            {"nom_complet", "Amani Kabila"},
                            {"classe", "6e"},
                            {"section", " "},
                            {"optiona", "Latin-Philo"}};
  d.tuteur = "  ";
  // "Vide" owes nothing and must not be printed. The other two rows differ in currency, so each
  // has its own total line: USD gives 100 due, 40 paid, 60 left.
  d.situation = {
      QJsonObject{
          {"libelle", "Minerval  scolaire 🎒"}, {"du", 100}, {"paye", "40"}, {"solde", 60}, {"devise", "USD"}},
      QJsonObject{{"libelle", "Vide"}, {"du", 0}, {"devise", "USD"}},
      QJsonObject{{"libelle", "Tenue"}, {"du", 20000}, {"paye", 20000}, {"solde", 0}, {"devise", "FC"}}};
  d.recu =
      recuParent::grouper({ligneRecu("F1", "Minerval", 30, "USD"), ligneRecu("F1", "Tenue", "20000", "FC")})
          .first();
  // The clock is an input of the document, which lets the footer be compared to an exact date and
  // time.
  d.maintenant = QDateTime(QDate(2025, 3, 6), QTime(8, 5));
  const QByteArray premier = recuParent::produire(d);
  if (qEnvironmentVariableIsSet("MERUVA_CAPTURES")) {
    QDir().mkpath(qEnvironmentVariable("MERUVA_CAPTURES"));
    QFile f(QDir(qEnvironmentVariable("MERUVA_CAPTURES")).filePath("recu_parent.pdf"));
    if (f.open(QIODevice::WriteOnly)) f.write(premier);
  }
  const PdfRecu p = lirePdfRecu(premier);
  ASSERT_EQ(p.pages, 1);
  EXPECT_TRUE(p.texte.contains("ETABLISSEMENT SCOLAIRE"));
  EXPECT_TRUE(p.texte.contains("Date & heure : 05/03/2025 09:04"));
  EXPECT_TRUE(p.texte.contains("Année scolaire : 2024-2025"));
  EXPECT_TRUE(p.texte.contains("Payé par M-Pesa (en ligne, par le parent)"));
  EXPECT_TRUE(p.texte.contains("Classe : 6e - Latin-Philo"));
  // Positions are kept, not just presence, because the USD total must come before the FC one, as
  // in the rows.
  const int usd = p.texte.indexOf("Total payé (ce reçu) : 30,00 USD");
  const int fc = p.texte.indexOf("Total payé (ce reçu) : 20 000,00 FC");
  EXPECT_GE(usd, 0);
  EXPECT_GT(fc, usd);
  EXPECT_TRUE(p.texte.contains("SITUATION DES FRAIS - ANNÉE 2024-2025"));
  EXPECT_TRUE(p.texte.contains("Minerval scolaire"));
  EXPECT_FALSE(p.texte.contains("Vide"));
  // Extraction may break the line between cells; simplified() folds line breaks and runs of blanks
  // into single spaces before comparing.
  EXPECT_TRUE(p.texte.simplified().contains("Total USD : Dû 100,00 - Payé 40,00 - Solde 60,00"))
      << p.texte.toStdString();
  EXPECT_TRUE(p.texte.contains("Payé par le parent/tuteur : -"));
  EXPECT_TRUE(
      p.texte.contains("Reçu généré électroniquement le 06/03/2025 à 08:05 via l'Espace Parent MERUVA."));
  // The letterhead is brand blue.
  EXPECT_EQ(p.premiere.pixelColor(60, 40), QColor(0x00, 0x20, 0x60));

  // At the desk, no year, nothing kept of the situation; 60 lines run onto a second page.
  recuParent::Document e = d;
  QList<QJsonObject> lignes;
  for (int i = 0; i < 60; ++i) {
    QJsonObject l = ligneRecu("F9", "Frais", 1, "USD");
    // The text "0" must also read as paid at the desk. The empty year then removes the year line
    // and the suffix of the situation's title, and the empty payment mode removes the dash that
    // would follow the label.
    l.insert("paye_par_parent", "0");
    l.insert("operation", "");
    l.insert("mode_paiement", "");
    l.insert("produit", QString("Frais %1").arg(i + 1));
    lignes << l;
  }
  // All sixty rows carry F9, so first() holds the whole list and its total is 60 x 1 = 60,00 USD.
  e.recu = recuParent::grouper(lignes).first();
  e.situation = {QJsonObject{{"libelle", "Minerval"}, {"du", 100}, {"paye", 40}, {"devise", "USD"}}};
  const QByteArray octets = recuParent::produire(e);
  if (qEnvironmentVariableIsSet("MERUVA_CAPTURES")) {
    QFile f(QDir(qEnvironmentVariable("MERUVA_CAPTURES")).filePath("recu_60_lignes.pdf"));
    if (f.open(QIODevice::WriteOnly)) f.write(octets);
  }
  const PdfRecu q = lirePdfRecu(octets);
  // The detail table runs onto a second page, header repeated; the situation follows it.
  ASSERT_GE(q.pages, 2);
  // Reading index 1 is valid only because the page count above is an ASSERT, which stops the test
  // when it fails.
  EXPECT_TRUE(sansBlancs(q.textes[1]).contains("Frais60"));
  EXPECT_TRUE(sansBlancs(q.textes[1]).contains("Montantpayé"));
  // The label must end its line, with nothing appended; either line-break character is accepted
  // after it.
  EXPECT_TRUE(q.texte.contains("Paiement encaissé à l'établissement\n") ||
              q.texte.contains("Paiement encaissé à l'établissement\r"));
  EXPECT_FALSE(q.texte.contains("Paiement encaissé à l'établissement —"));
  EXPECT_FALSE(q.texte.contains("Année scolaire : "));
  EXPECT_TRUE(q.texte.contains("SITUATION DES FRAIS\n") || q.texte.contains("SITUATION DES FRAIS\r"));
  EXPECT_TRUE(q.texte.contains("Encaissé par l'établissement"));
  EXPECT_TRUE(sansBlancs(q.texte).contains("Totalpayé(cereçu):60,00USD"));
}

// Two different situations are served, one inside the receipts answer and one for the year
// 2024-2025. Their labels differ, so the text of a reprint tells which source was used.
class Recus : public TestPortail {
 protected:
  void SetUp() override {
    TestPortail::SetUp();
    semerFamille();
    ConnexionParent::ecrire(QStringLiteral("0812345678"), jetonValide());
    // F1 comes in two separate rows and F4 has no year: the screen must show four cards for five
    // rows.
    QJsonArray data{ligneRecu("F1", "Minerval", 30, "USD"), ligneRecu("F2", "Transport", 10, "USD"),
                    ligneRecu("F1", "Tenue", "20000", "FC"), ligneRecu("F3", "Cantine", 5, "USD")};
    QJsonObject sansAnnee = ligneRecu("F4", "Livres", 12, "USD");
    sansAnnee.insert("operation", "");
    data.append(sansAnnee);
    const QJsonObject recus{
        {"ecole", QJsonObject{{"entreprise", "Complexe Scolaire Lumière"}}},
        {"apprenant", QJsonObject{{"matricule", "A001"}, {"nom_complet", "Amani Kabila"}}},
        {"tuteur", "Maman Kabila"},
        {"situation", QJsonArray{QJsonObject{
                          {"libelle", "Derniere situation"}, {"du", 5}, {"paye", 1}, {"devise", "USD"}}}},
        {"data", data}};
    donneesEnfantPortail(serveurEssai(), "M1", "A001", "recus", QJsonDocument(recus).toJson());
    donneesEnfantPortail(
        serveurEssai(), "M1", "A001", "situation:2024-2025",
        R"([{"code":"MIN","libelle":"Situation de l'annee","devise":"USD","du":90,"paye":30}])");
  }
  ParentRecusScreen* ouvrir() {
    nav->push(QStringLiteral("ParentRecusScreen"),
              {{"telephone", "0812345678"},
               {"idm", "M1"},
               {"enfant", QVariantMap{{"matricule", "A001"}, {"nom_complet", "Amani Kabila"}}}});
    auto* e = page<ParentRecusScreen>();
    // The null test comes first, so the wait never touches a missing page. These checks do not
    // stop the caller, which must ASSERT the returned pointer itself.
    EXPECT_TRUE(e && attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  // Reprints one card and gives the working copy's text, the dialog left open.
  PdfRecu reimprimer(ParentRecusScreen* e, int carte) {
    e->findChildren<QPushButton*>("reimprimer").at(carte)->click();
    QDialog* d = nullptr;
    EXPECT_TRUE(attendreQue([&] { return (d = dialogue("RapportGenere")) != nullptr; }));
    // QDir::Time sorts newest first, so first() is the latest reprint even when earlier files
    // remain in the folder.
    const QStringList pdfs = QDir(copieTravail::dossier()).entryList({"recu_*.pdf"}, QDir::Files, QDir::Time);
    if (pdfs.isEmpty()) return {};
    QFile f(QDir(copieTravail::dossier()).filePath(pdfs.first()));
    f.open(QIODevice::ReadOnly);
    return lirePdfRecu(f.readAll());
  }
};

TEST_F(Recus, CartesParNumeroEtReimpression) {
  ParentRecusScreen* e = ouvrir();
  ASSERT_TRUE(e);
  EXPECT_EQ(textes(e, "numeroRecu"), (QStringList{"🧾 Reçu N° F1", "🧾 Reçu N° F2",
                                                  "🧾 Reçu N° F3", "🧾 Reçu N° F4"}));
  // The escapes make the invisible characters explicit: a no-break space before the currency and a
  // narrow one between thousands.
  EXPECT_EQ(textes(e, "totauxRecu").first(), "30,00\u00a0USD + 20\u202F000,00\u00a0FC");
  EXPECT_EQ(textes(e, "detailRecu").first(), "05/03/2025 09:04   •   M-Pesa   •   2 frais");
  capturer("recus_liste");

  // The receipt's year is asked again and its situation printed.
  const PdfRecu p = reimprimer(e, 0);
  EXPECT_EQ(actions("get_situation_frais").last().valeur("annee"), "2024-2025");
  EXPECT_TRUE(p.texte.contains("Situation de l'annee"));
  EXPECT_FALSE(p.texte.contains("Derniere situation"));
  EXPECT_TRUE(p.texte.contains("Payé par le parent/tuteur : Maman Kabila"));
  QDialog* d = dialogue("RapportGenere");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), "Reçu généré");
  EXPECT_EQ(d->findChildren<QPushButton*>().size(), 3);
  capturer("recus_options", d);
  d->reject();
  // The dialog must be gone before the next reprint: reimprimer finds it by name and would
  // otherwise accept this one at once and read too early.
  ASSERT_TRUE(attendreQue([] { return dialogue("RapportGenere") == nullptr; }));

  // Without a year, or when the year cannot be had, the last load's situation is printed.
  const int avant = actions("get_situation_frais").size();
  const PdfRecu q = reimprimer(e, 3);
  EXPECT_EQ(actions("get_situation_frais").size(), avant);
  EXPECT_TRUE(q.texte.contains("Derniere situation"));
  dialogue("RapportGenere")->reject();
  ASSERT_TRUE(attendreQue([] { return dialogue("RapportGenere") == nullptr; }));
  // An answer that is not JSON makes the year's situation unavailable for F2, which does have a
  // year.
  repondre(kApiParent, "pas du json");
  const PdfRecu r = reimprimer(e, 1);
  EXPECT_TRUE(r.texte.contains("Derniere situation"));
  // The title still carries the receipt's own year, even though the rows below it come from the
  // last load.
  EXPECT_TRUE(r.texte.contains("SITUATION DES FRAIS - ANNÉE 2024-2025"));
}

// One screen is loaded with good data, then reloaded under each answer, so every case also starts
// from content that must be replaced.
TEST_F(Recus, ReponsesDuChargement) {
  struct Cas {
    QByteArray corps;
    const char* message;
  };
  // Success without a list counts as a connection failure, whereas an empty list is a normal
  // result. An error shows the server's message when there is one and "Erreur." otherwise, as does
  // valid JSON that is not an object.
  const Cas cas[] = {
      {R"({"status":"success","data":[]})", "Aucun reçu pour cet apprenant."},
      {R"({"status":"success"})", "Connexion impossible."},
      {R"({"status":"error"})", "Erreur."},
      {R"({"status":"error","message":"Session expirée."})", "Session expirée."},
      {R"(["x"])", "Erreur."},
      {"panne", "Connexion impossible."},
  };
  ParentRecusScreen* e = ouvrir();
  ASSERT_TRUE(e);
  for (const Cas& c : cas) {
    repondre(kApiParent, c.corps);
    lancerTache(e->_load(), "essai");
    ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    // Comparing the whole list requires exactly one message: one left over from the previous case
    // would fail here.
    EXPECT_EQ(textes(e, "messageRecus"), (QStringList{QString::fromUtf8(c.message)}))
        << c.corps.toStdString();
  }
  capturer("recus_erreur");
}
}  // namespace
