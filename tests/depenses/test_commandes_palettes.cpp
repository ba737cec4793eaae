/*
 * Checks pallet orders and the expenses booked against them, from the stored record up to the
 * page's cards and dialogs. An expense is tied to its order through its iu, which begins with the
 * order's own iu, and the totals on the cards are found that way. The tests drive the real dialogs
 * by object name, then read the cards, the last message and the table to confirm that all three
 * agree. The UUID factory is replaced for each test, which makes the order identifiers
 * predictable.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUuid>

#include "core/taches.h"
#include "depenses/commandes_palettes.h"
#include "depenses/commandes_palettes_page.h"
#include "depenses/depense_ligne.h"
#include "depenses_fixture.h"
#include "support/fixtures.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

namespace cp = commandesPalettes;

namespace {

// Holds the helpers that open the page and work its dialogs. The counter and the UUID factory go
// together: the factory refers to this object, so it must be removed before the object dies.
class CommandesPalettesTest : public EcranDepensesTest {
 protected:
  void SetUp() override {
    DepensesTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so this one has to stop by
    // itself.
    if (HasFatalFailure()) return;
    _uuids = 0;
    // The counter fills the last digit of the first group: the first call gives 00000001-aaaa-...,
    // the second 00000002-aaaa-..., so two orders in a test never share an iu as long as there are
    // fewer than ten.
    cp::setFabriqueUuid(
        [this] { return QStringLiteral("0000000%1-aaaa-4bbb-8ccc-dddddddddddd").arg(++_uuids); });
  }
  void TearDown() override {
    // Passing nullptr brings back real UUIDs. It comes before the base TearDown, while the
    // captured object is still whole.
    cp::setFabriqueUuid(nullptr);
    EcranDepensesTest::TearDown();
  }
  GererCommandesPage* ouvrirPage() {
    _fenetre = std::make_unique<QWidget>();
    _fenetre->resize(1024, 720);
    // The page takes its user from this map; the email, firm and branch are found again in the
    // expense rows it writes. The window is its parent and deletes it.
    auto* page = new GererCommandesPage({{QStringLiteral("email"), QStringLiteral("bois@exemple.cd")},
                                         {QStringLiteral("idm"), QStringLiteral("M1")},
                                         {QStringLiteral("idsuc"), QStringLiteral("S1")}},
                                        _fenetre.get());
    page->resize(1024, 720);
    _fenetre->show();
    EXPECT_TRUE(attendreQue([&] { return page->charge(); }));
    epuiserEvenements();
    return page;
  }
  // The live cards, in order.
  static QList<QWidget*> cartes(QWidget* page) {
    QList<QWidget*> l;
    for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("carteCommande")))
      if (w->parentWidget()) l << w;
    return l;
  }
  static QString total(QWidget* carte) { return carte->findChild<QLabel*>(QStringLiteral("total"))->text(); }
  static void cliquer(QWidget* dans, const char* nom) {
    auto* b = dans->findChild<QPushButton*>(QLatin1String(nom));
    // A missing button ends this helper, not the test that called it.
    ASSERT_TRUE(b) << nom;
    QTest::mouseClick(b, Qt::LeftButton);
    epuiserEvenements();
  }
  static void remplir(QWidget* dans, const char* nom, const QString& texte) {
    dans->findChild<QLineEdit*>(QLatin1String(nom))->setText(texte);
  }
  // Books an expense through the card's dialog; gives whether the dialog closed.
  bool reserver(GererCommandesPage* page, const QString& iu, const QString& motif, const QString& montant) {
    // A QPointer turns null if the dialog is deleted on closing, so it can still be tested after
    // the click.
    QPointer<QDialog> d = page->_showAddDepenseDialog(iu);
    remplir(d, "motif", motif);
    remplir(d, "montant", montant);
    remplir(d, "beneficiaire", QStringLiteral("Scierie Beni"));
    cliquer(d, "ok");
    // A deleted dialog and a hidden one both count as closed.
    const bool ferme = !d || !d->isVisible();
    // A refused entry leaves the dialog open; it is dismissed here so that the next booking starts
    // with none in the way.
    if (d) d->reject();
    return ferme;
  }
  // The page, with the dialog open over it drawn at its centre under a veil.
  static void capturer(QWidget* w, const QString& nom, QWidget* dialogueOuvert = nullptr) {
    if (!w || qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    capturerImageDeuxThemes([=] { return imageAvec(w, dialogueOuvert, 110, PlaceDessus::Centre); },
                            QStringLiteral("commandes_palettes_") + nom, 60);
    epuiserEvenements();
  }
  int _uuids = 0;
};

TEST_F(CommandesPalettesTest, OrderRecordTrimsRefusesBlanksAndReadsBack) {
  EXPECT_FALSE(cp::nouvelle(QStringLiteral("  "), QStringLiteral("Kivu Bois"), {}, {}, {}));
  EXPECT_FALSE(cp::nouvelle(QStringLiteral("50 palettes"), QStringLiteral(" \t"), {}, {}, {}));
  const auto c = cp::nouvelle(QStringLiteral(" 50 palettes "), QStringLiteral(" Kivu Bois "),
                              QStringLiteral("u@x.cd"), QStringLiteral("M1"), QStringLiteral("S1"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->description, QStringLiteral("50 palettes"));
  EXPECT_EQ(c->client, QStringLiteral("Kivu Bois"));
  EXPECT_EQ(c->status, QStringLiteral("active"));
  // The id exists only once the row has been inserted, so a new record does not carry one.
  EXPECT_FALSE(c->toMap().contains(QStringLiteral("id")));

  const qint64 id = cp::inserer(*c);
  base().execute(
      QStringLiteral("INSERT INTO commandes_palettes (description, client, iu) VALUES ('x', 'y', 'z')"));
  const auto l = cp::lire();
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l.at(0).id, id);
  // What is read back must equal what was written, with the id as the sole addition.
  Row attendue = c->toMap();
  attendue.insert(QStringLiteral("id"), id);
  EXPECT_EQ(l.at(0).toMap(), attendue);
  EXPECT_EQ(l.at(1).status, QStringLiteral("active"));  // NULL status
  // Real UUIDs without the test's factory.
  cp::setFabriqueUuid(nullptr);
  const QString iu = cp::nouvelle(QStringLiteral("a"), QStringLiteral("b"), {}, {}, {})->iu;
  // 36 characters means the form with hyphens and without braces.
  EXPECT_EQ(iu.size(), 36);
  EXPECT_EQ(QUuid::fromString(iu).version(), QUuid::Random);
}

TEST_F(CommandesPalettesTest, BookedExpensesAddUpOnTheCardAndInTheList) {
  auto* page = ouvrirPage();
  EXPECT_EQ(page->findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("vide"));
  capturer(page, QStringLiteral("vide"));

  // A blank client is refused and the dialog stays; what was typed survives "Annuler".
  QPointer<QDialog> d = page->_showAddCommandeDialog();
  remplir(d, "description", QStringLiteral("120 palettes EUR"));
  remplir(d, "client", QStringLiteral("   "));
  cliquer(d, "ok");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Veuillez remplir tous les champs"));
  cliquer(d, "annuler");
  // Cancelling keeps the draft, and a new dialog starts from it.
  d = page->_showAddCommandeDialog();
  EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("description"))->text(),
            QStringLiteral("120 palettes EUR"));
  remplir(d, "client", QStringLiteral("Brasserie du Lac"));
  capturer(page, QStringLiteral("nouvelle"), d);
  cliquer(d, "ok");
  EXPECT_FALSE(d->isVisible());
  ASSERT_EQ(cartes(page).size(), 1);
  EXPECT_EQ(total(cartes(page).first()), QStringLiteral("Total: 0,00"));
  d = page->_showAddCommandeDialog();
  // A successful save, unlike a cancel, empties the draft.
  EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("description"))->text().isEmpty());
  d->reject();

  const QString iu = page->commandes().first().iu;
  EXPECT_TRUE(reserver(page, iu, QStringLiteral("Transport"), QStringLiteral("150")));
  // 150 + 50.5 = 200,50 on the card.
  EXPECT_TRUE(reserver(page, iu, QStringLiteral("Clous"), QStringLiteral("50.5")));
  ASSERT_EQ(cartes(page).size(), 1);
  EXPECT_EQ(total(cartes(page).first()), QStringLiteral("Total: 200,50"));
  // The decimal comma is accepted like the point: 200.50 + 12.5 = 213,00.
  EXPECT_TRUE(reserver(page, iu, QStringLiteral("  "), QStringLiteral("12,5")));  // blanks are a reason
  EXPECT_EQ(total(cartes(page).first()), QStringLiteral("Total: 213,00"));
  capturer(page, QStringLiteral("liste"));
  // Each refused amount has its own explanation, appended to the general message after a dash.
  for (const auto& [montant, message] : {std::pair{"abc", "Montant : « abc » n'est pas un nombre."},
                                         std::pair{"0", "Montant : le montant doit dépasser zéro."},
                                         std::pair{"-3", "Montant : un montant ne peut pas être négatif."},
                                         std::pair{"", "Montant : montant requis."}}) {
    EXPECT_FALSE(reserver(page, iu, QStringLiteral("Planches"), QString::fromUtf8(montant))) << montant;
    EXPECT_EQ(BarreMessage::dernier(),
              QString::fromUtf8("Motif et montant valide requis — ") + QString::fromUtf8(message))
        << montant;
  }
  EXPECT_FALSE(reserver(page, iu, QString(), QStringLiteral("10")));
  // An empty reason gets the general message alone, as the amount is valid.
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Motif et montant valide requis"));

  QPointer<QDialog> liste = page->_showDepensesList(iu);
  EXPECT_EQ(liste->findChild<QLabel*>(QStringLiteral("total"))->text(), QStringLiteral("Total: 213,00"));
  QStringList lignes;
  // The date is looked up in the parent of each amount, so every pair comes from the same line of
  // the list.
  for (QLabel* m : liste->findChildren<QLabel*>(QStringLiteral("montant")))
    lignes << m->text() + QLatin1Char('|') +
                  m->parentWidget()->findChild<QLabel*>(QStringLiteral("date"))->text();
  EXPECT_EQ(lignes, QStringList({QStringLiteral("150,00\u00a0USD|2024-03-20"),
                                 QStringLiteral("50,50\u00a0USD|2024-03-20"),
                                 QStringLiteral("12,50\u00a0USD|2024-03-20")}));
  capturer(page, QStringLiteral("depenses"), liste);
  cliquer(liste, "fermer");
  EXPECT_TRUE(!liste || !liste->isVisible());

  const Rows r = base().rawQuery(QStringLiteral("SELECT * FROM depenses ORDER BY id"));
  // The refused attempts above must have written nothing.
  ASSERT_EQ(r.size(), 3);
  QSet<QString> ius;
  for (const Row& x : r) {
    const QString d = x.value(QStringLiteral("iu")).toString();
    // The order's iu and a hyphen come first; the rest makes each expense distinct, as the count
    // of the set shows further down.
    EXPECT_TRUE(d.startsWith(iu + QLatin1Char('-'))) << d.toStdString();
    ius.insert(d);
    EXPECT_EQ(x.value(QStringLiteral("categorie")).toString(), QStringLiteral("Frais Generaux"));
    EXPECT_EQ(x.value(QStringLiteral("devise")).toString(), QStringLiteral("USD"));
    // The month is stored without a leading zero.
    EXPECT_EQ(x.value(QStringLiteral("mois")).toString(), QStringLiteral("3"));
    EXPECT_EQ(x.value(QStringLiteral("annee")).toString(), QStringLiteral("2024"));
    EXPECT_EQ(x.value(QStringLiteral("date_operation")).toString(),
              QStringLiteral("2024-03-20 11:00:00.000"));
    EXPECT_EQ(x.value(QStringLiteral("user")).toString(), QStringLiteral("bois@exemple.cd"));
    EXPECT_EQ(x.value(QStringLiteral("id_user")).toString(), QStringLiteral("bois@exemple.cd"));
    EXPECT_EQ(x.value(QStringLiteral("idm")).toString(), QStringLiteral("M1"));
    EXPECT_EQ(x.value(QStringLiteral("id_suc")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(x.value(QStringLiteral("status")).toString(), QStringLiteral("0"));
    EXPECT_EQ(x.value(QStringLiteral("etat")).toString(), QStringLiteral("no"));  // to send
    EXPECT_EQ(x.value(QStringLiteral("beneficiaire")).toString(), QStringLiteral("Scierie Beni"));
  }
  EXPECT_EQ(ius.size(), 3);
  // The reason is kept exactly as typed, whereas the order's description and client are trimmed.
  EXPECT_EQ(r.at(2).value(QStringLiteral("motif")).toString(), QStringLiteral("  "));
}

TEST_F(CommandesPalettesTest, TotalsStayWithTheirOrderWhateverTheStatusAndOutliveDeletion) {
  auto* page = ouvrirPage();
  // Two orders with identical text, so only their iu can keep their expenses apart.
  for (int i = 0; i < 2; ++i) {
    QPointer<QDialog> d = page->_showAddCommandeDialog();
    remplir(d, "description", QStringLiteral("Palettes 80x120"));
    remplir(d, "client", QStringLiteral("Kivu Bois"));
    cliquer(d, "ok");
  }
  ASSERT_EQ(page->commandes().size(), 2);
  // Copies, not references: the page reloads its list while a and b are still needed.
  const CommandePalette a = page->commandes().at(0);
  const CommandePalette b = page->commandes().at(1);
  EXPECT_NE(a.iu, b.iu);
  EXPECT_TRUE(reserver(page, a.iu, QStringLiteral("Sciage"), QStringLiteral("40")));
  EXPECT_TRUE(reserver(page, b.iu, QStringLiteral("Sciage"), QStringLiteral("7")));
  // A cancelled expense still counts; one written under the bare UUID by an older device too.
  semis().execute(QStringLiteral("UPDATE depenses SET status = '1' WHERE iu LIKE ?"),
                  {a.iu + QStringLiteral("-%")});
  // 40 under the prefixed iu and 2.25 under the bare one make 42,25. The rows were changed behind
  // the page's back, so it has to be told to reload.
  depenseLigne::inserer(depense(a.iu, 2.25));
  page->_loadCommandes();
  // The emptiness test comes first because at(0) needs at least one card.
  ASSERT_TRUE(attendreQue([&] {
    return !cartes(page).isEmpty() && total(cartes(page).at(0)) == QStringLiteral("Total: 42,25");
  }));
  EXPECT_EQ(total(cartes(page).at(0)), QStringLiteral("Total: 42,25"));
  EXPECT_EQ(total(cartes(page).at(1)), QStringLiteral("Total: 7,00"));
  EXPECT_EQ(cp::depenses(a.iu).size(), 2);

  // Refuses first, then confirms: both cards must survive the "non", and one must go with the
  // "oui".
  for (bool oui : {false, true}) {
    // The task waits for an answer to the dialog, so it is launched rather than awaited, leaving
    // the test free to click.
    lancerTache(page->_confirmerSuppression(*a.id), QStringLiteral("test"));
    QDialog* c = dialogue(QStringLiteral("confirmerSuppression"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Confirmer la suppression"));
    cliquer(c, oui ? "oui" : "non");
    ASSERT_TRUE(attendreQue([&] { return cartes(page).size() == (oui ? 1 : 2); }));
    EXPECT_EQ(cartes(page).size(), oui ? 1 : 2);
  }
  EXPECT_EQ(page->commandes().first().iu, b.iu);
  // Deleting the order leaves its expenses in the table: the cancelled 40 and the 2.25 are both
  // still there.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE iu = ? OR iu LIKE ?"),
                   {a.iu, a.iu + QStringLiteral("-%")}),
            2);
}

}  // namespace
