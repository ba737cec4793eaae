/*
 * Drives the currencies page through its real widgets, offline on the local devises table and
 * online against the test server. A test seeds rows first, then opens the page, acts on its form,
 * menus or dialogs, and waits for the message or the displayed list to change, because the work
 * runs in asynchronous tasks. Removal is a status of '1' on a row that stays in the table, and
 * this runs through the checks on display, duplicates, export and import. The clock fixed by the
 * fixture makes the generated keys predictable.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "core/connexion_sqlite.h"
#include "page_fixture.h"
#include "tresorerie/devises_page.h"

namespace {

class Devises : public TresoPageTest {
 protected:
  // Adds a row straight to the local table, by default a live one of firm M1 with etat 'ok'. Call
  // it before ouvrir, so that the page finds the row when it loads.
  static void devise(const QString& code, const QString& status = QStringLiteral("0"),
                     const QString& idm = QStringLiteral("M1")) {
    base().insert(QStringLiteral("devises"), {{QStringLiteral("devise"), code},
                                              {QStringLiteral("idm"), idm},
                                              {QStringLiteral("status"), status},
                                              {QStringLiteral("etat"), QStringLiteral("ok")}});
  }
  // Codes in the order the page shows them, after its search filter, so both sorting and filtering
  // can be checked.
  static QStringList codes(DevisesPage* p) {
    QStringList l;
    for (const Row& r : p->affichees()) l << r.value(QStringLiteral("devise")).toString();
    return l;
  }
  // Rows of all firms and statuses in order of id, which makes last() the newest one.
  static Rows lignes() { return base().rawQuery(QStringLiteral("SELECT * FROM devises ORDER BY id")); }
  // Fills in and submits the form, which the caller opens beforehand with _showForm. The click
  // only starts the save, so its outcome must be awaited.
  static void enregistrer(DevisesPage* p, const QString& code) {
    p->findChild<QLineEdit*>(QStringLiteral("codeDevise"))->setText(code);
    p->findChild<QPushButton*>(QStringLiteral("enregistrerDevise"))->click();
  }
  // Looks up a menu entry of one currency's card by its visible text; null when there is none.
  static QAction* action(QWidget* carte, const QString& texte) {
    for (QAction* a : carte->findChild<QToolButton*>(QStringLiteral("menuDevise"))->menu()->actions())
      if (a->text() == texte) return a;
    return nullptr;
  }
};

TEST_F(Devises, SaisieDuCode) {
  DevisesPage* page = ouvrir<DevisesPage>();
  page->_showForm();
  auto* code = page->findChild<QLineEdit*>(QStringLiteral("codeDevise"));
  // Spaces, '-' and '$' are dropped and letters become capitals, which leaves USDX1Y; the limit of
  // five characters then drops the Y.
  QTest::keyClicks(code, QStringLiteral("us d-$x1y"));
  EXPECT_EQ(code->text(), QStringLiteral("USDX1"));
  code->clear();
  // insert puts the text in at once without key events, so the cleaning cannot depend on typing
  // alone.
  code->insert(QStringLiteral("e u/r"));  // pasted
  EXPECT_EQ(code->text(), QStringLiteral("EUR"));
  // Cleaning comes before cutting: CDFABC is what remains of the text, and its first five
  // characters are kept.
  EXPECT_EQ(DevisesPage::_sanitizeDevise(QStringLiteral(" c.d.f!abc")), QStringLiteral("CDFAB"));
}

TEST_F(Devises, AjoutDoublonModificationRechercheEtRetraitLocaux) {
  devise(QStringLiteral("USD"));
  devise(QStringLiteral("CDF"), QStringLiteral("1"));
  DevisesPage* page = ouvrir<DevisesPage>();
  // The CDF row has status '1', so it is in the table but not on the page.
  EXPECT_EQ(codes(page), QStringList{QStringLiteral("USD")});
  EXPECT_EQ(page->findChild<QMenu*>(QStringLiteral("menuDevises"))->actions().size(), 2);

  page->_showForm();
  // Lower case on purpose: "usd" must be recognised as the existing USD.
  enregistrer(page, QStringLiteral("usd"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Cette devise existe déjà"); }));
  enregistrer(page, QStringLiteral("  "));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Le nom de la devise est requis"); }));
  // The only CDF row is removed: a new one is added, with a key of its own.
  enregistrer(page, QStringLiteral("cdf"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Devise ajoutée avec succès"); }));
  // The local list is sorted by code: CDF comes first although it was added after USD.
  EXPECT_TRUE(attendreQue([&] { return codes(page) == QStringList({"CDF", "USD"}); }));
  const Row neuf = lignes().last();
  EXPECT_EQ(neuf.value("etat"), QStringLiteral("no"));
  // The key is the fixed time, 2024-03-20 11:00:00 written as 14 digits, followed by four capitals
  // or digits.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^20240320110000[A-Z0-9]{4}$"))
                  .match(neuf.value("iu").toString())
                  .hasMatch())
      << neuf.value("iu").toString().toStdString();
  EXPECT_FALSE(page->formulaireVisible());
  capturer(page, QStringLiteral("devises"));

  // Saving a currency under its own code is no duplicate.
  QWidget* carteUsd = page->findChild<QWidget*>(QStringLiteral("devise_USD"));
  action(carteUsd, QStringLiteral("Modifier"))->trigger();
  EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("enregistrerDevise"))->text(),
            QStringLiteral("MODIFIER"));
  capturer(page, QStringLiteral("devises_formulaire"));
  enregistrer(page, QStringLiteral("USD"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Devise modifiée avec succès"); }));

  // The search ignores case and looks inside the code: "d" finds both CDF and USD.
  page->findChild<QLineEdit*>(QStringLiteral("rechercheDevise"))->setText(QStringLiteral("d"));
  EXPECT_EQ(codes(page), (QStringList{"CDF", "USD"}));
  page->findChild<QLineEdit*>(QStringLiteral("rechercheDevise"))->setText(QStringLiteral("xyz"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("videDevises"))->text(),
            QStringLiteral("Aucun résultat"));
  // With "xyz" still in the search the list would be empty, and first() below would have no row to
  // take.
  page->findChild<QLineEdit*>(QStringLiteral("rechercheDevise"))->clear();

  // Started without waiting for its end, because the task itself waits for the confirmation that
  // the next line gives.
  lancerTache(page->_deleteDevise(page->affichees().first()), QStringLiteral("test"));
  cliquer(attendreDialogue(QStringLiteral("confirmerSuppression")), QStringLiteral("oui"));
  EXPECT_TRUE(attendreQue(
      [&] { return message() == QStringLiteral("Devise supprimée") && codes(page) == QStringList{"USD"}; }));
  // The CDF row seeded at the start has etat 'ok', so the filter on 'no' picks the one added
  // through the form. Its status shows that removal marks the row and does not delete it.
  const Row retiree =
      base().rawQuery(QStringLiteral("SELECT * FROM devises WHERE devise = 'CDF' AND etat = 'no'")).first();
  EXPECT_EQ(retiree.value("status"), QStringLiteral("1"));
}

TEST_F(Devises, DetailsDUneDevise) {
  devise(QStringLiteral("EUR"));
  DevisesPage* page = ouvrir<DevisesPage>();
  // A server row carries its creation time; a local one has none.
  Row serveur = page->affichees().first();
  // Added to a copy of the row only; the table is untouched. The dialog shows it day first and
  // without seconds.
  serveur.insert(QStringLiteral("sys"), QStringLiteral("2024-03-01 08:05:00"));
  page->_ouvrirDetails(serveur);
  QDialog* d = attendreDialogue(QStringLiteral("detailsDevise"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("detail_Date création"))->text(),
            QStringLiteral("01/03/2024 08:05"));
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("detail_IDM"))->text(), QStringLiteral("M1"));
  capturer(d, QStringLiteral("devise_details"));
  cliquer(d, QStringLiteral("modifierDetails"));
  EXPECT_TRUE(page->formulaireVisible());
  // This row has no sys value: the label must still exist, with an empty text.
  page->_ouvrirDetails(page->affichees().first());
  d = attendreDialogue(QStringLiteral("detailsDevise"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("detail_Date création"))->text(), QString());
  d->reject();
}

TEST_F(Devises, ExportEtImportAvecLeServeur) {
  devise(QStringLiteral("USD"));
  devise(QStringLiteral("CDF"), QStringLiteral("1"));
  devise(QStringLiteral("GBP"), QStringLiteral("0"), QStringLiteral("M2"));
  // On the server, M1 has 'usd' but no CDF. Exporting USD and CDF must therefore count one update,
  // matched without regard to case, and one addition.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "INSERT INTO devises_essai (idm, devise, status) VALUES ('M1', 'usd', '1'), ('M1', 'EUR', "
        "'0'), ('M2', 'JPY', '0')"));
  });
  DevisesPage* page = ouvrir<DevisesPage>();
  lancerTache(page->_exporterDevises(), QStringLiteral("test"));
  EXPECT_TRUE(attendreQue(
      [] { return message() == QStringLiteral("Export terminé : 1 ajout(s), 1 mise(s) à jour"); }));
  const QJsonArray envoye =
      QJsonDocument::fromJson(serveurEssai()
                                  .requetesRecues(QStringLiteral("/meruva/mob/api_devises.php"))
                                  .last()
                                  .valeur(QStringLiteral("devises"))
                                  .toUtf8())
          .array();
  ASSERT_EQ(envoye.size(), 2);  // removed rows too, not another firm's
  EXPECT_EQ(envoye.at(1).toObject().value("status").toString(), QStringLiteral("1"));

  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // Makes the server's USD differ from the live local row, so that the import has a removal to
    // bring back. UPPER finds the code however the server has stored it.
    b.execute(QStringLiteral("UPDATE devises_essai SET status = '1' WHERE UPPER(devise) = 'USD'"));
  });
  lancerTache(page->_importerDevises(), QStringLiteral("test"));
  // M1 now has three rows on the server: EUR is new here, while USD and CDF are already known. JPY
  // belongs to M2 and is not counted.
  EXPECT_TRUE(attendreQue(
      [] { return message() == QStringLiteral("Import terminé : 1 ajout(s), 2 mise(s) à jour"); }));
  const Rows r = base().rawQuery(QStringLiteral("SELECT * FROM devises WHERE idm = 'M1' ORDER BY id"));
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r.at(0).value("status"), QStringLiteral("1"));  // "usd" updated "USD"
  EXPECT_EQ(r.at(2).value("devise"), QStringLiteral("EUR"));
  EXPECT_EQ(r.at(2).value("etat"), QStringLiteral("ok"));
  // An imported row also gets a local key, of the same length as one made by the form: 14 + 4.
  EXPECT_EQ(r.at(2).value("iu").toString().size(), 18);
  EXPECT_TRUE(attendreQue([&] { return codes(page) == QStringList{"EUR"}; }));

  // Removed rows are exported too, so the table has to be really empty to reach this message.
  base().rawUpdate(QStringLiteral("DELETE FROM devises"));
  lancerTache(page->_exporterDevises(), QStringLiteral("test"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Aucune devise à exporter"); }));
}

TEST_F(Devises, EnLigne) {
  // Set before the page is opened: online, the page is built without the export and import menu.
  enLigne(true);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "INSERT INTO devises_essai (idm, devise, status) VALUES ('M1', 'USD', '0'), ('M2', 'EUR', '0')"));
  });
  DevisesPage* page = ouvrir<DevisesPage>();
  EXPECT_FALSE(page->findChild<QMenu*>(QStringLiteral("menuDevises")));
  EXPECT_EQ(codes(page), QStringList{QStringLiteral("USD")});
  page->_showForm();
  enregistrer(page, QStringLiteral("usd"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Cette devise existe déjà"); }));
  enregistrer(page, QStringLiteral("fc"));
  // Online, the new code comes after USD, so this list is not sorted by code as the local one is.
  EXPECT_TRUE(attendreQue([&] { return codes(page) == QStringList({"USD", "FC"}); }));
  // Index 0 is the load at opening. The insert being next shows that the refused duplicate sent no
  // request.
  const RequeteHttp insertion =
      serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/api_devises.php")).at(1);
  EXPECT_EQ(insertion.valeur(QStringLiteral("action")), QStringLiteral("insert"));
  EXPECT_EQ(insertion.valeur(QStringLiteral("etat")), QStringLiteral("no"));

  // Renaming sends the firm: another firm's row is out of reach.
  page->_showForm(page->affichees().at(1));
  enregistrer(page, QStringLiteral("cdf"));
  EXPECT_TRUE(attendreQue([&] { return codes(page) == QStringList({"USD", "CDF"}); }));
  // Built by hand to stand for the EUR row of M2, which the page does not list for M1.
  Row autre{{QStringLiteral("id"), 2}, {QStringLiteral("devise"), QStringLiteral("EUR")}};
  page->_showForm(autre);
  enregistrer(page, QStringLiteral("XAF"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Erreur: Devise introuvable."); }));
  lancerTache(page->_deleteDevise(autre), QStringLiteral("test"));
  cliquer(attendreDialogue(QStringLiteral("confirmerSuppression")), QStringLiteral("oui"));
  EXPECT_TRUE(
      attendreQue([] { return message() == QStringLiteral("Erreur suppression: Devise introuvable."); }));
  // Read from the server's own table: neither the renaming nor the removal changed the other
  // firm's row.
  const Rows m2 = serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT devise, status FROM devises_essai WHERE idm = 'M2'"));
  });
  EXPECT_EQ(m2.first().value("devise"), QStringLiteral("EUR"));
  EXPECT_EQ(m2.first().value("status"), QStringLiteral("0"));

  ComportementEssai panne;
  panne.statut = 503;
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_devises.php"), panne);
  // The failed load does not throw; it ends as a message that carries the HTTP status.
  attendre(page->_loadDevises());
  EXPECT_EQ(message(), QStringLiteral("Erreur de chargement: HTTP 503"));
}

}  // namespace
