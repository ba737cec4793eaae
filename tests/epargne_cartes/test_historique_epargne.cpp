/*
 * Checks the history of savings operations, from the plain functions that compute a period's
 * start, filter rows and pick colours to the sheet opened from the members' screen. In the sheet,
 * a change of period, date or search text starts a read that ends with `chargementTermine`, and
 * the tests wait on that signal before looking at the rows. The fixed clock, the stored
 * permissions and the last message shown are shared state, so they are set before the step that
 * depends on them. The deletion test runs once on local data and once online.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "core/serveur_client_suivi.h"
#include "ecrans_fixture.h"
#include "secteurs/epargne_cartes/feuille_historique_epargne.h"
#include "secteurs/epargne_cartes/membres_epargne_carte_screen.h"

TEST(HistoriqueEpargne, DebutDesPeriodes) {
  struct Cas {
    const char* code;
    QDate aujourdhui, debut;
  };
  // Weeks start on Monday: Sunday 9 March 2025 goes back six days to the 3rd. "custom" gives the
  // first of the month, as "month" does, so 29 February 2024 becomes 1 February.
  const Cas cas[] = {
      {"week", QDate(2025, 3, 3), QDate(2025, 3, 3)},  // a Monday starts on itself
      {"week", QDate(2025, 3, 9), QDate(2025, 3, 3)},  // a Sunday six days earlier
      {"year", QDate(2025, 1, 1), QDate(2025, 1, 1)},  // one day on 1 January
      {"year", QDate(2025, 3, 7), QDate(2025, 1, 1)},  {"today", QDate(2025, 3, 7), QDate(2025, 3, 7)},
      {"month", QDate(2025, 3, 7), QDate(2025, 3, 1)}, {"custom", QDate(2024, 2, 29), QDate(2024, 2, 1)},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(historiqueEpargne::debutPeriode(QLatin1String(c.code), c.aujourdhui), c.debut)
        << c.code << " " << c.aujourdhui.toString(Qt::ISODate).toStdString();
}

TEST(HistoriqueEpargne, RechercheEtCouleurs) {
  // One row for each field the search looks at: "DEP" is found in an operation, in a member's name
  // and in a card number, in mixed case. The last row has no number at all, which must not upset
  // the filter.
  const Rows lignes{{{"operation", "depot"}, {"membre", "Zola"}, {"numero", "1"}},
                    {{"operation", "frais"}, {"membre", "Ndeppo"}, {"numero", "2"}},
                    {{"operation", "retrait"}, {"membre", "Kabila"}, {"numero", "xDEp9"}},
                    {{"operation", "carte"}, {"membre", "Mbuyi"}}};
  const auto membres = [](const Rows& r) {
    QStringList m;
    for (const Row& l : r) m << l.value("membre").toString();
    return m;
  };
  // The filter keeps the order of the rows.
  EXPECT_EQ(membres(historiqueEpargne::filtrer(lignes, "DEP")), (QStringList{"Zola", "Ndeppo", "Kabila"}));
  // The search text is trimmed first, so blanks alone mean no filter.
  EXPECT_EQ(historiqueEpargne::filtrer(lignes, "   ").size(), 4);
  EXPECT_EQ(membres(historiqueEpargne::filtrer(lignes, " mbu ")), QStringList{"Mbuyi"});
  EXPECT_EQ(historiqueEpargne::couleur("depot"), QColor(0x16A34A));
  // A code without a colour of its own gets this default.
  EXPECT_EQ(historiqueEpargne::couleur("inconnu"), QColor(0x002060));
}

class HistoriqueEcrans : public EpargneEcrans {
 protected:
  // Returns null when the screen refuses to open the sheet; otherwise the first read is over on
  // return, so the rows can be checked at once.
  FeuilleHistoriqueEpargne* ouvrir(MembresEpargneCarteScreen* e) {
    FeuilleHistoriqueEpargne* f = e->_showHistorique();
    if (f) attendreQue([f] { return !f->loading(); });
    return f;
  }
  // Runs `action` and waits for the read it starts.
  template <typename A>
  static void lire(FeuilleHistoriqueEpargne* f, A&& action) {
    // The spy must exist before the action, or a read that ends at once would be missed. Waiting
    // on `loading()` alone would not do, as it is still false before the read starts.
    QSignalSpy fin(f, &FeuilleHistoriqueEpargne::chargementTermine);
    action();
    attendreQue([&] { return fin.count() > 0 && !f->loading(); });
  }
  static QStringList codes(FeuilleHistoriqueEpargne* f) {
    QStringList c;
    for (const Row& r : f->rows()) c << r.value("operation").toString();
    return c;
  }
  // Reads the ticked chips from the widgets themselves, so it shows what the user sees and not
  // just what `periode()` reports.
  static QStringList chipsCochees(QWidget* f) {
    QStringList c;
    for (auto* b : f->findChildren<QAbstractButton*>())
      if (b->objectName().startsWith("puce_") && b->isChecked()) c << b->objectName();
    return c;
  }
};

TEST_F(HistoriqueEcrans, PeriodesChipsDatesEtListe) {
  // The card has a price of 50, which adds a "carte" operation for its sale; a card without a
  // price adds none.
  const QString c = carte(membre(QStringLiteral("Mukendi")), 100, "FC", 50, "FC");
  depot(c, 2, 100);
  auto* e = montrer<MembresEpargneCarteScreen>();
  // Opened on the 1st: both ends are today, "Mois" selected.
  horloge::fixer(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
  FeuilleHistoriqueEpargne* f = ouvrir(e);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->du(), QDate(2025, 3, 1));
  EXPECT_EQ(f->au(), QDate(2025, 3, 1));
  EXPECT_EQ(chipsCochees(f), QStringList{"puce_month"});
  // The operations are dated 7 March, after the one-day range of the 1st.
  EXPECT_TRUE(f->rows().isEmpty());
  f->close();
  horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0)));
  // Opening the sheet again works out the range from the new date, 1 to 7 March, which now takes
  // in the operations.
  f = ouvrir(e);
  EXPECT_EQ(codes(f), (QStringList{"carte", "depot", "frais"}));
  // The tags say what the codes mean.
  QStringList tags;
  for (QLabel* t : f->findChildren<QLabel*>("tagOperation")) tags << t->text();
  EXPECT_TRUE(tags.contains("Dépôt") && tags.contains("Frais")) << tags.join(",").toStdString();
  EXPECT_FALSE(tags.contains("depot"));
  auto* ligne = enfant<QWidget>(f, "ligneOperation");
  ASSERT_TRUE(ligne);
  EXPECT_EQ(enfant<QLabel>(ligne, "sousTitreOperation")->text(), "N° C-01  •  2025-03-07");
  // The first row is the sale, hence 50. The space before the currency stays U+00A0; only U+202F
  // is turned into a plain space.
  EXPECT_EQ(enfant<QLabel>(ligne, "montantOperation")->text().replace(QChar(0x202F), ' '), "50,00\u00a0FC");
  capturer(QStringLiteral("historique"), f);

  // A later `du` than `au`: empty, no message.
  const QString avant = BarreMessage::dernier();
  // With true the start date changes, here to 1 April while the end stays on 7 March. A date
  // picked by hand turns the period into "custom", so no chip stays ticked.
  lire(f, [&] { f->choisirDate(true, QDate(2025, 4, 1)); });
  EXPECT_TRUE(chipsCochees(f).isEmpty());
  EXPECT_EQ(f->periode(), "custom");
  EXPECT_TRUE(f->rows().isEmpty());
  EXPECT_TRUE(enfant<QLabel>(f, "aucuneOperation")->isVisible());
  // The bar keeps its last text, so silence is proved by comparing it with the text from before.
  EXPECT_EQ(BarreMessage::dernier(), avant);
  lire(f, [&] { cliquer(f, "puce_month"); });
  // The chip puts back the start that was picked by hand.
  EXPECT_EQ(f->du(), QDate(2025, 3, 1));
  EXPECT_EQ(chipsCochees(f), QStringList{"puce_month"});
  EXPECT_EQ(f->rows().size(), 3);

  // Here setting the text is enough to start a read, with no need to press Return. The match on
  // "depot" ignores case.
  lire(f, [&] { enfant<QLineEdit>(f, "rechercheHistorique")->setText("DEP"); });
  EXPECT_EQ(codes(f), QStringList{"depot"});
}

TEST_F(HistoriqueEcrans, RefusEchecEtDerniereLectureSeule) {
  pref("ec_historique", "non");
  auto* e = montrer<MembresEpargneCarteScreen>();
  EXPECT_EQ(e->_showHistorique(), nullptr);
  EXPECT_EQ(BarreMessage::dernier(),
            "Vous n'êtes pas autorisé à consulter l'historique. Demandez l'accès à votre administrateur.");
  pref("ec_historique", "oui");
  // The screen is already open, so the changed preference has to be loaded into the permissions
  // before the next attempt.
  EpargnePermissions::charger(PreferencesStore::instance());

  enLigne(true);
  const QString c = carte(membre(QStringLiteral("Mukendi")), 100, "FC", 50, "FC");
  depot(c, 1, 100);
  FeuilleHistoriqueEpargne* f = ouvrir(e);
  // The sale, the deposit and its fee.
  ASSERT_EQ(f->rows().size(), 3);
  // The slow read of the month ends after the quick read of an empty period: the latter stays.
  ComportementEssai lent;
  // The delay applies to a single answer, so the month's read is slow and the one after it is
  // quick.
  lent.delaiMs = 400;
  lent.fois = 1;
  serveurEssai().setComportement(QString::fromLatin1(EpargneCarteService::kChemin), lent);
  f->applyPeriode("month");
  // The slow request must be under way before the second read starts, or the second could be the
  // one to take the delay.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() > 0; }));
  // A start of 1 May lies after the end date, so this newer read has nothing to show.
  f->choisirDate(true, QDate(2025, 5, 1));
  attendreQue([&] { return requetes().size() >= 3 && !f->loading(); });
  // The month's answer too.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Lets a late answer act on the sheet before the check; the month's three rows would show here
  // if it could replace the newer result.
  epuiserEvenements();
  EXPECT_TRUE(f->rows().isEmpty());

  comportement(500, "{}");
  lire(f, [&] { f->applyPeriode("year"); });
  EXPECT_EQ(BarreMessage::dernier(), "Erreur : HTTP 500");
  EXPECT_TRUE(f->rows().isEmpty());  // the previous rows stay
  // The progress bar has to go away after a failure as well as after a success.
  EXPECT_FALSE(enfant<QWidget>(f, "progressionHistorique")->isVisible());
}

// The parameter is passed to `enLigne`: false works on the local database, true on the server.
class HistoriqueSuppression : public HistoriqueEcrans, public ::testing::WithParamInterface<bool> {};

TEST_P(HistoriqueSuppression, PorteConfirmationEtRechargement) {
  enLigne(GetParam());
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString c = carte(m, 100, "FC");
  depot(c, 2, 100);
  // Two squares of 100 less the fee of 100 leave the 100 that is withdrawn.
  attendre(service().addRetrait("2025-03-07", "FC", c, m, "Mukendi Jean", 100, 100));
  auto* e = montrer<MembresEpargneCarteScreen>();
  FeuilleHistoriqueEpargne* f = ouvrir(e);
  ASSERT_EQ(codes(f), (QStringList{"depot", "frais", "retrait"}));

  // A copy, because `rows()` changes with later reloads while this row is used for three attempts.
  const Row depotLigne = f->rows().first();
  // Without the permission the task ends before any dialog, so it can simply be awaited.
  attendre(f->supprimer(depotLigne));
  EXPECT_EQ(BarreMessage::dernier(),
            "Vous n'êtes pas autorisé à supprimer une opération. Demandez l'accès à votre administrateur.");
  pref("ec_supprimer_operation", "oui");
  EpargnePermissions::charger(PreferencesStore::instance());

  // Cancelling keeps the operation.
  lancerTache(f->supprimer(depotLigne), "test");
  // The task was started and not awaited, since it stays suspended until the dialog is answered,
  // and the test itself has to answer.
  QDialog* d = attendreDialogue("dialogueSupprimerOperation");
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QLabel>(d, "texteSuppression")->text(),
            "Supprimer cette opération (Dépôt) de Mukendi Jean ?");
  cliquer(d, "annulerSuppression");
  laisserPasserTempsReel(50);  // a deletion, were one made, would show meanwhile
  EXPECT_EQ(f->rows().size(), 3);

  // The card is paid out: its deposit is refused and stays listed.
  lancerTache(f->supprimer(depotLigne), "test");
  QDialog* refus = attendreDialogue("dialogueSupprimerOperation");
  ASSERT_TRUE(refus);
  cliquer(refus, "confirmerSuppression");
  ASSERT_TRUE(attendreQue([] {
    return BarreMessage::dernier() ==
           "Erreur : Suppression refusée : la carte a déjà été payée, ses dépôts restent.";
  }));
  EXPECT_EQ(codes(f), (QStringList{"depot", "frais", "retrait"}));

  // The withdrawal goes and its card stays paid out; then the deposit takes its fee along.
  const auto confirmer = [&](const Row& ligne) {
    lancerTache(f->supprimer(ligne), "test");
    QDialog* dlg = attendreDialogue("dialogueSupprimerOperation");
    ASSERT_TRUE(dlg);
    // A successful deletion reloads the list, and that read is what ends the wait.
    lire(f, [&] { cliquer(dlg, "confirmerSuppression"); });
    EXPECT_EQ(BarreMessage::dernier(), "Opération supprimée.");
  };
  // The withdrawal has to go first, as the deposit is refused while it is there. The card still
  // reads "fait" at the end, so that status alone does not block the deposit.
  confirmer(f->rows().last());
  EXPECT_EQ(codes(f), (QStringList{"depot", "frais"}));
  // One confirmation removes two rows, the deposit and the fee that belongs to it.
  confirmer(f->rows().first());
  EXPECT_TRUE(f->rows().isEmpty());
  // Looks on the side the test ran on, local or server.
  EXPECT_EQ(tenues(GetParam(), QStringLiteral("cartes_membres"), {{"iu", c}, {"status_retrait", "fait"}}), 1);
}
INSTANTIATE_TEST_SUITE_P(DeuxCotes, HistoriqueSuppression, ::testing::Values(false, true));
