/*
 * Shows a table's order lines in a sheet at the bottom of the window, with a total per currency,
 * and holds the menu that goes with it. A screen builds its Options with optionsTable and calls
 * ouvrir; a tap on an article sends its barcode to the search, and a tap on a cross calls the
 * screen's own handler. That handler can ask confirmerSuppression, delete the line itself, then
 * report through finSuppression. The menu works in a pair: remplirMenu stores a value in each
 * entry and choisir acts on that value.
 */
#include "secteurs/restaurant/panneau_terminal.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/termes_secteur.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "sync/echange_ventes.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/police.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/elements_ventes.h"
#include "vente/feuille_articles.h"

namespace PanneauTerminal {
namespace {
// The stored line total wins whenever it is present, even at 0; quantity times price is only the
// fallback. Without `tot_pv`, 3 at 10 with a tax of 4 and a discount of 2 gives 30 + 4 - 2 = 32.
double totalLigne(const Row& l) {
  const QVariant totPv = l.value(QStringLiteral("tot_pv"));
  const double base = totPv.isValid() && !totPv.isNull()
                          ? lecteurNombre::champ(l, "tot_pv")
                          : lecteurNombre::champ(l, "qte") * lecteurNombre::champ(l, "pv");
  return base + lecteurNombre::champ(l, "tva") - lecteurNombre::champ(l, "remise");
}
}  // namespace

Options optionsTable(QString nom, const QString& conditionnerSuppression, QLineEdit* recherche,
                     std::function<void(QPointer<QDialog> panneau, const Row& ligne)> supprimer) {
  Options o;
  o.nom = std::move(nom);
  // Deleting is offered only for the exact value "non"; an empty or different setting hides the
  // crosses.
  o.suppression = conditionnerSuppression == QLatin1String("non");
  o.supprimer = std::move(supprimer);
  o.recherche = recherche;
  o.bureau = preference::texte(QStringLiteral("devise"));
  return o;
}

// Returns with the sheet already open. The sheet deletes itself on closing, so a caller that keeps
// the pointer needs a QPointer.
QDialog* ouvrir(QWidget* ecran, const Rows& lignes, const Options& o) {
  auto* panneau = new QDialog(ecran);
  panneau->setObjectName(QStringLiteral("panneauArticles") + o.nom);
  panneau->setAttribute(Qt::WA_DeleteOnClose);
  panneau->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  panneau->setProperty("role", "feuille");
  auto* l = disposition::colonne(panneau, {20, 14, 20, 16});
  auto* entete = new QHBoxLayout;
  auto* titre = elementsVentes::etiquette(QStringLiteral("Liste des Articles"), panneau, "titre");
  if (o.titreGras) {
    police::gras(titre);
  }
  entete->addWidget(titre, 1);
  auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), panneau,
                               QStringLiteral("fermerArticles") + o.nom);
  QObject::connect(fermer, &QToolButton::clicked, panneau, &QDialog::close);
  entete->addWidget(fermer);
  l->addLayout(entete);

  // Shift of the columns when the crosses are there: the article is then column 1 and the figures
  // 2 to 4, otherwise 0 and 1 to 3.
  const int d = o.suppression ? 1 : 0;
  auto* table = new QTableWidget(int(lignes.size()), 4 + d, panneau);
  table->setObjectName(QStringLiteral("tableArticles") + o.nom);
  QStringList titres{QStringLiteral("Article"), QStringLiteral("Qté"), QStringLiteral("P.U"),
                     QStringLiteral("Total")};
  if (o.suppression) titres.prepend(QStringLiteral(" "));
  table->setHorizontalHeaderLabels(titres);
  table->verticalHeader()->hide();
  // The article's column takes the width the others leave.
  table->horizontalHeader()->setSectionResizeMode(d, QHeaderView::Stretch);
  if (o.suppression) table->setColumnWidth(0, 48);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  // A line without a currency is shown in the desk's. The captures by reference hold because the
  // lambda is used only during this call.
  const auto montant = [&](const QString& devise, double v) {
    return montants::formatMontant(v, devise.isEmpty() ? chiffresRestaurant::deviseBureau(o.bureau) : devise);
  };
  // The handlers receive a guarded pointer: the sheet may close and be deleted while a deletion is
  // still under way.
  QPointer<QDialog> p(panneau);
  for (int i = 0; i < int(lignes.size()); ++i) {
    const Row& ligne = lignes[i];
    const QString id = ligne.value(QStringLiteral("id")).toString();
    if (o.suppression) {
      auto* x = bouton::simple(QStringLiteral("✕"), table, "danger",
                               QStringLiteral("supprimerLigne") + o.nom + QLatin1Char('_') + id);
      x->setToolTip(QStringLiteral("Supprimer"));
      // Copied out because `o` belongs to the caller and may be gone by the time the button is
      // clicked. The row is copied into the handler for the same reason.
      const auto supprimer = o.supprimer;
      QObject::connect(x, &QPushButton::clicked, panneau, [supprimer, p, ligne] {
        if (supprimer) supprimer(p, ligne);
      });
      table->setCellWidget(i, 0, x);
    }
    auto* article = bouton::simple(ligne.value(QStringLiteral("produit")).toString(), table, "lien",
                                   QStringLiteral("article") + o.nom + QLatin1Char('_') + id);
    // A line without a barcode puts "N/A" in the search instead of clearing it. The search field
    // is guarded as well, as it belongs to the screen and not to the sheet.
    QObject::connect(article, &QPushButton::clicked, panneau,
                     [recherche = QPointer<QLineEdit>(o.recherche), p, ligne] {
                       const QString code = ligne.value(QStringLiteral("barcode")).toString();
                       if (recherche) recherche->setText(code.isEmpty() ? QStringLiteral("N/A") : code);
                       if (p) p->close();
                     });
    table->setCellWidget(i, d, article);
    const double total = totalLigne(ligne);
    const QString devise = ligne.value(QStringLiteral("devise")).toString();
    const QStringList cellules{montants::formatQuantiteFr(lecteurNombre::champ(ligne, "qte")),
                               montant(devise, lecteurNombre::champ(ligne, "pv")), montant(devise, total)};
    for (int c = 0; c < 3; ++c) {
      auto* it = new QTableWidgetItem(cellules[c]);
      it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(i, d + 1 + c, it);
    }
  }
  l->addWidget(table, 1);
  auto* pied = carte::cadre(panneau, QStringLiteral("piedArticles") + o.nom);
  auto* lp = new QHBoxLayout(pied);
  auto* libelle = elementsVentes::etiquette(QStringLiteral("TOTAL GÉNÉRAL"), pied);
  QFont fg = libelle->font();
  fg.setBold(true);
  libelle->setFont(fg);
  lp->addWidget(libelle, 1);
  // One total per currency: amounts of two currencies are never added.
  const auto totaux = feuilleArticles::totauxParDevise(lignes, totalLigne);
  auto* valeur = elementsVentes::etiquette(
      chiffresRestaurant::texteSommes(totaux, QStringLiteral("\n"), o.bureau), pied);
  valeur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  valeur->setObjectName(QStringLiteral("totalGeneral") + o.nom);
  // The label has already taken its copy of the bold font, so only the amount is scaled by
  // `tailleTotal`.
  fg.setPointSizeF(fg.pointSizeF() * o.tailleTotal);
  valeur->setFont(fg);
  lp->addWidget(valeur);
  l->addWidget(pied);
  clavier::retour(panneau);

  const QWidget* fen = ecran->window();
  // In a window of 1000 by 700 the sheet is 720 by 560 and sits at x = 140, y = 140, its lower
  // edge on the window's.
  const int largeur = std::min(fen->width(), 720);
  panneau->resize(largeur, int(fen->height() * 0.8));
  panneau->move(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - panneau->height())));
  poserVoile(panneau);
  panneau->open();
  return panneau;
}

// Only asks; the deletion is left to the caller. The sheet may have closed before the question,
// which counts as a refusal, and the arguments are values because the coroutine outlives the call
// that started it.
QCoro::Task<bool> confirmerSuppression(QPointer<QDialog> panneau, Row ligne, QString nom) {
  if (!panneau) co_return false;
  // Named, not temporaries of the co_await: GCC 12 destroyed the names' strings while the dialog still
  // held them (a use after free once the dialog went).
  const QString produit = ligne.value(QStringLiteral("produit")).toString();
  const feuilleArticles::NomsSuppression noms{.dialogue = QStringLiteral("confirmerSuppression") + nom,
                                              .annuler = QStringLiteral("annulerSuppression") + nom,
                                              .supprimer = QStringLiteral("supprimer") + nom};
  const bool confirme = co_await feuilleArticles::confirmerSuppression(panneau, produit, noms, false);
  co_return confirme;
}

// Clears first, so it can be called again when the sector changes. The stored values, not the
// visible texts, are what choisir compares: the two functions must be changed together.
void remplirMenu(QMenu* menu, const QString& secteur) {
  menu->clear();
  if (estSecteur(secteur, u"RESTAURANT")) {
    menu->addAction(QStringLiteral("Imprimer Commandes Cuisine"))
        ->setData(QStringLiteral("Commandes Cuisine"));
    menu->addAction(QStringLiteral("Imprimer Commandes Boisson"))
        ->setData(QStringLiteral("Commandes Boisson"));
    menu->addAction(QStringLiteral("Imprimer Commandes Divers"))->setData(QStringLiteral("Commandes Divers"));
    menu->addAction(QStringLiteral("Addition"))->setData(QStringLiteral("Addition"));
  }
  menu->addAction(QStringLiteral("Importer les Ventes"))->setData(QStringLiteral("Importer"));
  menu->addAction(QStringLiteral("Exporter les Ventes"))->setData(QStringLiteral("Exporter"));
}

// A failure is reported even if the sheet has closed meanwhile, and an open sheet stays open.
// Success is announced only while the sheet still exists; without it the result is false and
// nothing is shown. The messages go on the screen, since the sheet is about to close.
bool finSuppression(QWidget* ecran, QDialog* panneau, const QString& echec) {
  if (!echec.isEmpty()) {
    BarreMessage::montrer(ecran, QStringLiteral("Erreur lors de la suppression: ") + echec, 4000,
                          theme::kRougeErreur);
    return false;
  }
  if (!panneau) return false;
  BarreMessage::montrer(ecran, QStringLiteral("Article supprimé avec succès"), 4000);
  panneau->close();
  return true;
}

// False means the value is none of the shared ones and nothing was done, so the caller can try its
// own entries. The tickets reach the callback as "CUISINE", "BOISSON" or "DIVERS", not as the
// menu's value.
bool choisir(const QString& valeur, QWidget* ecran, const std::function<void(QString sorte)>& ticket,
             const std::function<void()>& addition) {
  if (valeur == QLatin1String("Commandes Cuisine"))
    ticket(QStringLiteral("CUISINE"));
  else if (valeur == QLatin1String("Commandes Boisson"))
    ticket(QStringLiteral("BOISSON"));
  else if (valeur == QLatin1String("Commandes Divers"))
    ticket(QStringLiteral("DIVERS"));
  else if (valeur == QLatin1String("Addition"))
    addition();
  else if (valeur == QLatin1String("Importer"))
    EchangeVentes::recevoirVentesEtJournaliers(ecran);
  else if (valeur == QLatin1String("Exporter"))
    EchangeVentes::envoiVentesEtJournaliers(ecran);
  else
    return false;
  return true;
}
}  // namespace PanneauTerminal
