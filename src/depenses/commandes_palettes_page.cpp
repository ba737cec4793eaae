/*
 * Lists the pallet orders as cards and opens the dialogs that add an order, book an expense on
 * one, show its expenses or remove it. Data flows one way: _loadCommandes() fills _commandes from
 * the table, montrer() rebuilds the cards, and carte() asks for each total as it builds. An action
 * that writes does so through commandesPalettes and then calls one of these again:
 * _loadCommandes() when the set of orders has changed, montrer() when only a total has. These
 * database calls are synchronous, so demarrer() first waits for the database.
 */
#include "depenses/commandes_palettes_page.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "depenses/depenses_service.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/voile.h"

namespace ed = elementsDepenses;
namespace edc = ecranDepenses;
namespace cp = commandesPalettes;

namespace commandesPalettesPage {
namespace {
// The total as the cards write it; a total that cannot be read counts 0.
QString total(const QString& iu) {
  try {
    return montants::formatFr(cp::totalDepenses(iu));
  } catch (const std::exception&) {
    return montants::formatFr(0);
  }
}
}  // namespace
}  // namespace commandesPalettesPage

// The user, firm and branch are read once from the arguments; a missing key gives an empty text,
// which goes into the orders and expenses as it is.
GererCommandesPage::GererCommandesPage(const QVariantMap& args, QWidget* parent)
    : QWidget(parent),
      _user(args.value(QStringLiteral("email")).toString()),
      _idm(args.value(QStringLiteral("idm")).toString()),
      _idSuc(args.value(QStringLiteral("idsuc")).toString()) {
  setObjectName(QStringLiteral("GererCommandesPage"));
  auto* racine = disposition::colonne(this, {}, 0);
  QWidget* barre = ed::barre(this, QStringLiteral("Gérer les commandes"), nullptr, nullptr);
  racine->addWidget(barre);
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this, [this] {
    if (auto* n = Navigateur::de(this)) n->back();
  });

  _pile = new QStackedWidget(this);
  auto* vide = libelle::simple(QStringLiteral("Aucune commande enregistrée"), _pile, "discret");
  vide->setObjectName(QStringLiteral("vide"));
  vide->setAlignment(Qt::AlignCenter);
  // Page 0 of the stack is this text and page 1 the list; montrer() chooses by these numbers.
  _pile->addWidget(vide);
  _pile->addWidget(edc::listeDefilante(_pile, QStringLiteral("listeCommandes"), {16, 12, 16, 84}, &_liste));
  racine->addWidget(_pile, 1);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Nouvelle Commande"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { _showAddCommandeDialog(); });

  clavier::premierFocus(this, _ajouter);
  clavier::actionPrincipale(this, _ajouter);
  clavier::retour(this);
  lancerTache(demarrer(), QStringLiteral("GererCommandesPage"));
}

// The button floats over the list outside the page's layout, so it has to be placed again at each
// new size.
void GererCommandesPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  edc::placerFlottants(this, _ajouter);
}

// The page may be closed while the database is awaited; self tells whether it still exists.
QCoro::Task<> GererCommandesPage::demarrer() {
  QPointer<GererCommandesPage> self(this);
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  _loadCommandes();
}

void GererCommandesPage::_loadCommandes() {
  // A failed read keeps the cards already shown, and _charge is set only after a successful one.
  try {
    _commandes = cp::lire();
  } catch (const std::exception&) {
    return;
  }
  _charge = true;
  montrer();
}

// Each call queries the totals anew, one query per card, which is why it is enough after a new
// expense.
void GererCommandesPage::montrer() {
  edc::viderListe(_liste);
  for (const CommandePalette& c : _commandes) _liste->addWidget(carte(c));
  _liste->addStretch();
  _pile->setCurrentIndex(_commandes.isEmpty() ? 0 : 1);
  // The button shares the page with the stack and must stay above it to be seen and clicked.
  _ajouter->raise();
}

QWidget* GererCommandesPage::carte(const CommandePalette& c) {
  auto* w = carte::cadre(nullptr, QStringLiteral("carteCommande"));
  w->setProperty("iuCommande", c.iu);
  auto* l = disposition::colonne(w, {14, 10, 14, 10}, 4);
  auto* description = libelle::simple(c.description, w);
  description->setObjectName(QStringLiteral("description"));
  description->setWordWrap(true);
  QFont fd = description->font();
  fd.setBold(true);
  fd.setPointSizeF(14);
  description->setFont(fd);
  l->addWidget(description);
  l->addWidget(libelle::simple(QStringLiteral("Client: ") + c.client, w, "discret"));
  auto* total = libelle::simple(QStringLiteral("Total: ") + commandesPalettesPage::total(c.iu), w);
  total->setObjectName(QStringLiteral("total"));
  police::gras(total);
  l->addWidget(total);
  auto* boutons = disposition::ligne(8);
  auto* depense =
      bouton::simple(QStringLiteral("Ajouter Dépense"), w, "primaire", QStringLiteral("ajouterDepense"));
  auto* afficher = bouton::simple(QStringLiteral("Afficher"), w, "secondaire", QStringLiteral("afficher"));
  auto* suppr = bouton::simple(QStringLiteral("🗑"), w, "danger", QStringLiteral("supprimer"));
  suppr->setToolTip(QStringLiteral("Supprimer"));
  suppr->setAccessibleName(QStringLiteral("Supprimer"));
  boutons->addWidget(depense);
  boutons->addWidget(afficher);
  boutons->addStretch();
  boutons->addWidget(suppr);
  l->addLayout(boutons);
  // The handlers keep a copy of the key, since c refers into _commandes, which a reload replaces.
  const QString iu = c.iu;
  connect(depense, &QPushButton::clicked, this, [this, iu] { _showAddDepenseDialog(iu); });
  connect(afficher, &QPushButton::clicked, this, [this, iu] { _showDepensesList(iu); });
  // Removal goes by row id, which an order has once it is read back from the table.
  if (c.id) {
    const qint64 id = *c.id;
    connect(suppr, &QPushButton::clicked, this,
            [this, id] { lancerTache(_confirmerSuppression(id), QStringLiteral("GererCommandesPage")); });
  }
  return w;
}

QDialog* GererCommandesPage::_showAddCommandeDialog() {
  // Built on the first call and kept for later ones, unlike the other dialogs: what was typed is
  // still there after a cancel, and _addCommande() empties the fields only once the order is
  // stored.
  if (!_dialogueCommande) {
    QVBoxLayout* champs = nullptr;
    QHBoxLayout* boutons = nullptr;
    _dialogueCommande =
        edc::dialogue(this, "nouvelleCommande", QStringLiteral("Nouvelle Commande"), 400, &champs, &boutons);
    _description = edc::champ(champs, QStringLiteral("Description"), "description");
    _client = edc::champ(champs, QStringLiteral("Client"), "client");
    champs->addStretch();
    auto* annuler = edc::bouton(boutons, QStringLiteral("Annuler"), "annuler", "discret");
    auto* ok = edc::bouton(boutons, QStringLiteral("Enregistrer"), "ok", "primaire");
    connect(annuler, &QPushButton::clicked, _dialogueCommande, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
      // A false return leaves the dialog open with its texts, so that the input can be completed
      // or tried again.
      if (_addCommande()) _dialogueCommande->accept();
    });
    clavier::premierFocus(_dialogueCommande, _description);
    clavier::actionPrincipale(_dialogueCommande, ok);
  }
  poserVoile(_dialogueCommande);
  _dialogueCommande->open();
  return _dialogueCommande;
}

bool GererCommandesPage::_addCommande() {
  // nouvelle() trims both texts, so a description of spaces alone counts as missing.
  const auto c = cp::nouvelle(_description->text(), _client->text(), _user, _idm, _idSuc);
  if (!c) {
    ed::erreur(this, QStringLiteral("Veuillez remplir tous les champs"));
    return false;
  }
  try {
    cp::inserer(*c);
  } catch (const std::exception&) {
    return false;
  }
  _description->clear();
  _client->clear();
  _loadCommandes();
  return true;
}

QDialog* GererCommandesPage::_showAddDepenseDialog(const QString& iuCommande) {
  QVBoxLayout* champs = nullptr;
  QHBoxLayout* boutons = nullptr;
  QDialog* d =
      edc::dialogue(this, "ajouterDepense", QStringLiteral("Ajouter une Dépense"), 400, &champs, &boutons);
  // Each call makes a new dialog, tied to one order, which deletes itself when closed.
  d->setAttribute(Qt::WA_DeleteOnClose);
  QLineEdit* motif = edc::champ(champs, QStringLiteral("Motif"), "motif");
  QLineEdit* montant = edc::champ(champs, QStringLiteral("Montant"), "montant");
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QLineEdit* beneficiaire = edc::champ(champs, QStringLiteral("Bénéficiaire"), "beneficiaire");
  champs->addStretch();
  auto* annuler = edc::bouton(boutons, QStringLiteral("Annuler"), "annuler", "discret");
  auto* ok = edc::bouton(boutons, QStringLiteral("Ajouter"), "ok", "primaire");
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // The dialog is the receiver, so the connection and the field pointers it captured go away
  // together with it.
  connect(ok, &QPushButton::clicked, d, [this, d, iuCommande, motif, montant, beneficiaire] {
    // An amount that cannot be read skips depense() altogether; one that reads as 0, or an empty
    // reason, is turned down by depense(). Both ways leave ligne empty and end in the same
    // message, with m.refus passed along for the reason.
    const lecteurNombre::MontantSaisi m = depensesService::lireMontant(montant->text());
    const auto ligne =
        m ? cp::depense(iuCommande, motif->text(), *m, beneficiaire->text(), _user, _idm, _idSuc)
          : std::nullopt;
    if (!ligne) {
      ed::erreur(this,
                 lecteurNombre::refusAvecRaison(QStringLiteral("Motif et montant valide requis"), m.refus));
      return;
    }
    try {
      cp::insererDepense(*ligne);
    } catch (const std::exception&) {
      return;  // the dialog stays open
    }
    // accept() hides the dialog and only schedules its deletion, so the handler may go on. The
    // orders themselves are unchanged: redrawing is enough for the new total.
    d->accept();
    montrer();
  });
  clavier::premierFocus(d, motif);
  clavier::actionPrincipale(d, ok);
  poserVoile(d);
  d->open();
  return d;
}

QDialog* GererCommandesPage::_showDepensesList(const QString& iuCommande) {
  Rows lignes;
  // A failed read is logged, and the dialog still opens, with an empty list.
  try {
    lignes = cp::depenses(iuCommande);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Dépenses de la commande non lues : ") + texteErreur(e);
  }
  QVBoxLayout* champs = nullptr;
  QHBoxLayout* boutons = nullptr;
  QDialog* d = edc::dialogue(this, "depensesCommande", QStringLiteral("Dépenses de la Commande"), 400,
                             &champs, &boutons);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumSize(460, 360);
  // The total comes from its own query, not from adding up the rows below, so the two are read
  // independently.
  auto* total = libelle::simple(QStringLiteral("Total: ") + commandesPalettesPage::total(iuCommande), d);
  total->setObjectName(QStringLiteral("total"));
  QFont ft = total->font();
  ft.setBold(true);
  ft.setPointSizeF(16);
  total->setFont(ft);
  champs->addWidget(total);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("liste"));
  liste->setSelectionMode(QAbstractItemView::NoSelection);
  for (const Row& r : lignes) {
    auto* ligne = new QWidget(liste);
    auto* h = disposition::ligne(ligne, {8, 6, 8, 6});
    auto* textes = disposition::colonne(0);
    auto* titre = libelle::simple(enTexte::champ(r, "motif"), ligne);
    titre->setObjectName(QStringLiteral("motif"));
    textes->addWidget(titre);
    auto* sous = libelle::simple(montants::formatChamp(r, "montant"), ligne, "discret");
    sous->setObjectName(QStringLiteral("montant"));
    textes->addWidget(sous);
    h->addLayout(textes, 1);
    // The first ten characters keep the day: "2025-03-07 14:05:09" gives "2025-03-07".
    auto* date = libelle::simple(enTexte::champ(r, "date_operation").left(10), ligne, "discret");
    date->setObjectName(QStringLiteral("date"));
    h->addWidget(date);
    auto* item = new QListWidgetItem(liste);
    // setItemWidget() does not size the item; without this hint the row would get the height of an
    // empty text line and cut the widget off.
    item->setSizeHint(ligne->sizeHint());
    liste->setItemWidget(item, ligne);
  }
  champs->addWidget(liste, 1);
  auto* fermer = edc::bouton(boutons, QStringLiteral("Fermer"), "fermer", "primaire");
  connect(fermer, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, fermer);
  poserVoile(d);
  d->open();
  return d;
}

QCoro::Task<> GererCommandesPage::_confirmerSuppression(qint64 id) {
  QPointer<GererCommandesPage> self(this);
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("confirmerSuppression"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Confirmer la suppression"));
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Confirmer la suppression"), d, "sous-titre"));
  auto* m = libelle::simple(QStringLiteral("Voulez-vous vraiment supprimer cette commande ?"), d);
  m->setWordWrap(true);
  l->addWidget(m);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  l->addLayout(boutons);
  auto* non = edc::bouton(boutons, QStringLiteral("Non"), "non", "discret");
  auto* oui = edc::bouton(boutons, QStringLiteral("Oui"), "oui", "danger");
  connect(non, &QPushButton::clicked, d, &QDialog::reject);
  connect(oui, &QPushButton::clicked, d, &QDialog::accept);
  // The first focus is on Non, so that a stray key press does not remove the order.
  clavier::premierFocus(d, non);
  const int r = co_await dialogueDate::attendre(d);
  // The page is tested first because it may have been closed while the question was open. Escape
  // or closing the dialog counts as Non, since only Oui ends it with Accepted.
  if (!self || r != QDialog::Accepted) co_return;
  try {
    cp::supprimer(id);
  } catch (const std::exception&) {
    co_return;
  }
  // The orders are read again rather than one card dropped, so that page and table agree; a failed
  // removal returns above and leaves the cards as they are.
  _loadCommandes();
}
