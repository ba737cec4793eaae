/*
 * Shows the products of one kind as searchable cards and runs the actions on them: add, edit,
 * delete, send and receive. Reading goes through refreshProduits, which fills _produits and
 * redraws; a successful add, edit or delete ends by calling it again. The form only emits valider:
 * enregistrer checks and stores its content, then closes it if that worked. Both exchanges pass
 * through echanger, which raises _occupe so that a second one is turned away and a redraw keeps
 * the waiting page. After a co_await the screen may be gone, so it is tested before a member is
 * used.
 */
#include "secteurs/banque_coop/produit_coopec_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <tuple>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/banque_coop/feuille_coopec.h"
#include "secteurs/banque_coop/produit_form_coopec_sheet.h"
#include "secteurs/banque_coop/produits_coopec.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte_glissante.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace produitCoopecScreen {
namespace {
constexpr int kDuree = 4000;
const QString kContexte = QStringLiteral("Produits coopec");
}  // namespace
}  // namespace produitCoopecScreen

// ---- screen ----

ProduitCoopecScreen::ProduitCoopecScreen(const DescripteurProduitCoopec& d, QWidget* parent)
    : QWidget(parent), _d(d) {
  // The order of construction matters: barre hands out the search field and the menu that echanges
  // then needs, and the final refreshProduits uses the list, the add button and _idm, so these
  // must all be set before it.
  auto* racine = disposition::colonne(this, {}, 0);
  QMenu* menu = nullptr;
  // Back lands on a fresh bank home, not the shop's dashboard.
  const QString accueil = QStringLiteral("DashboardCoopecScreen");
  racine->addWidget(
      cadreRegistre::barre(this, QStringLiteral("Rechercher un produit..."), &_recherche, &menu, accueil));
  clavier::retour(this, [this, accueil] {
    if (auto* nav = Navigateur::de(this)) nav->replace(accueil);
  });
  std::tie(_importer, _exporter) = cadreRegistre::echanges(
      menu, QStringLiteral("Produits"), this,
      [this] { lancerTache(recevoir(), produitCoopecScreen::kContexte); },
      [this] { lancerTache(envoi(), produitCoopecScreen::kContexte); });
  // Each change of the text queries the table again. The text is kept so that later refreshes,
  // after a save or a reception, apply the same filter.
  connect(_recherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche_texte = t;
    refreshProduits();
  });

  _liste = cadreRegistre::liste(this, QStringLiteral("Aucun produit trouvé"), QStringLiteral("aucunProduit"));
  racine->addWidget(_liste.pile, 1);
  // This button is in no layout: resizeEvent places it, and dessiner keeps it on top.
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Nouveau produit"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { showForm(); });
  connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
          &ProduitCoopecScreen::refreshProduits);
  clavier::premierFocus(this, _recherche);

  // Read once for the life of the screen, and before the first load: with an empty idm the query
  // returns no product.
  _idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  suiviReception::suivre(this, {QString::fromLatin1(_d.table)}, [this] { refreshProduits(); });
  refreshProduits();
}

ProduitEpargneCoopecScreen::ProduitEpargneCoopecScreen(QWidget* parent)
    : ProduitCoopecScreen(produitsCoopec::epargne(), parent) {
  setObjectName(QStringLiteral("ProduitEpargneCoopecScreen"));
}

ProduitCreditCoopecScreen::ProduitCreditCoopecScreen(QWidget* parent)
    : ProduitCoopecScreen(produitsCoopec::credit(), parent) {
  setObjectName(QStringLiteral("ProduitCreditCoopecScreen"));
}

void ProduitCoopecScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
}

// Moves the screen in or out of an exchange. The flag is needed besides the page switch, since
// dessiner passes it on: a search typed during the exchange would otherwise bring the list back
// too early.
void ProduitCoopecScreen::setOccupe(bool oui) {
  _occupe = oui;
  // One exchange at a time.
  _importer->setEnabled(!oui);
  _exporter->setEnabled(!oui);
  _liste.pile->setCurrentIndex(oui ? 0 : 1);
}

void ProduitCoopecScreen::refreshProduits() {
  try {
    // Assigned only when the query returns. On an exception the former list stays, is drawn again
    // below, and the failure is just logged.
    _produits = produitsCoopec::refreshProduits(_d, _idm, _recherche_texte);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Liste des produits non rechargée : ") + texteErreur(e);
  }
  dessiner();
}

void ProduitCoopecScreen::dessiner() {
  // While an exchange runs, the ring stays.
  cadreRegistre::remplir(
      _liste, _produits, [this](const Row& p) { return carte(p); }, _occupe);
  // The button floats outside the layouts, so it is raised again after the list has been refilled.
  _ajouter->raise();
}

// Builds the card of one table row. Savings and credit products share the layout and differ in the
// badge colour, the detail line (type or duration) and the right-hand text, where savings add the
// role under the category.
QWidget* ProduitCoopecScreen::carte(const Row& p) {
  auto* c = new CarteGlissante;
  c->setObjectName(QStringLiteral("produit_") + enTexte::champ(p, "id"));
  auto* lc = disposition::ligne(c, {12, 10, 12, 10}, 12);
  const QString nom = enTexte::champ(p, "nom");
  // The badge shows the first letter as a capital, S for "scolaire", or a question mark without a
  // name. A 40 pixel square with a radius of 20 makes it a circle.
  auto* badge = feuilleCoopec::libelleNomme(nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(),
                                            QStringLiteral("badge"), c);
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 20px; "
                                      "font-weight: bold; font-size: 16px; }")
                           .arg(_d.epargne ? QStringLiteral("#2E7D32") : QStringLiteral("#1565C0")));
  lc->addWidget(badge, 0, Qt::AlignVCenter);
  auto* textes = disposition::colonne(2);
  auto* titre = feuilleCoopec::libelleNomme(nom, QStringLiteral("nomProduit"), c);
  police::gras(titre);
  titre->setWordWrap(true);
  textes->addWidget(titre);
  // A missing or unreadable rate is shown as 0.
  const QString taux =
      montants::formatPourcent(lecteurNombre::valeur(p.value(QStringLiteral("taux_interet"))).value_or(0));
  auto* detail = feuilleCoopec::libelleNomme(
      _d.epargne
          ? QStringLiteral("Taux: ") + taux + QStringLiteral(" | Type: ") + enTexte::champ(p, "type_epargne")
          : QStringLiteral("Taux: ") + taux + QStringLiteral(" | Durée: ") + enTexte::champ(p, "duree") +
                QStringLiteral(" mois"),
      QStringLiteral("detail"), c);
  detail->setProperty("role", "discret");
  textes->addWidget(detail);
  lc->addLayout(textes, 1);
  auto* droite = feuilleCoopec::libelleNomme(
      _d.epargne ? enTexte::champ(p, "categorie") + QLatin1Char('\n') + enTexte::champ(p, "role")
                 : enTexte::champ(p, "categorie"),
      QStringLiteral("categorie"), c);
  droite->setProperty("role", "petit");
  droite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lc->addWidget(droite);
  // The handlers hold copies, the whole row here and the id alone below: _produits is replaced at
  // each refresh, so a reference into it would not last as long as the card.
  connect(c, &CarteGlissante::modifier, this, [this, p] { showForm(p); });
  const qint64 id = p.value(QStringLiteral("id")).toLongLong();
  connect(c, &CarteGlissante::supprimer, this,
          [this, id] { lancerTache(supprimerProduit(id), produitCoopecScreen::kContexte); });
  return c;
}

// Opens the form and returns it at once, without waiting for the user. An empty row means a new
// product. The form's parent is the window, not this screen, so the handler keeps a QPointer and
// saves only while the form exists.
ProduitFormCoopecSheet* ProduitCoopecScreen::showForm(const Row& produit) {
  auto* f = new ProduitFormCoopecSheet(_d, produit, window());
  QPointer<ProduitFormCoopecSheet> pf(f);
  connect(f, &ProduitFormCoopecSheet::valider, this, [this, pf] {
    if (pf) enregistrer(pf);
  });
  feuilleCoopec::placer(f, 0.85);
  f->open();
  return f;
}

// Saves what the form holds. A refused value, a duplicate name and an exception each return before
// accept(), so the user keeps the form and what was typed.
void ProduitCoopecScreen::enregistrer(ProduitFormCoopecSheet* f) {
  const auto lu = produitsCoopec::lireSaisie(_d, f->saisie());
  if (const auto* refus = std::get_if<produitsCoopec::RefusSaisie>(&lu)) {
    // The refusal for missing required fields names no column, so champ returns null and only the
    // toast appears. A bad rate names taux_interet, and that field is marked as well.
    if (QWidget* champ = f->champ(refus->colonne)) erreurChamp::montrer(champ, refus->message);
    Avis::erreur(refus->message, produitCoopecScreen::kDuree, f);
    return;
  }
  const Row valeurs = std::get<Row>(lu);
  std::optional<QString> refus;
  try {
    // The form's id chooses between update and insert. Both return a refusal text, or nothing when
    // the row was written.
    refus = f->id() ? produitsCoopec::modifierProduit(_d, _idm, *f->id(), valeurs)
                    : produitsCoopec::ajouterProduit(_d, _idm, valeurs);
  } catch (const std::exception& e) {
    // The form stays open with what was typed.
    qWarning().noquote() << QStringLiteral("Produit non enregistré : ") + texteErreur(e);
    return;
  }
  if (refus) {
    Avis::erreur(*refus, produitCoopecScreen::kDuree, f);
    return;
  }
  // Read before accept(), so that nothing after the closing depends on the form. The success toast
  // goes to the window for the same reason.
  const bool edition = f->id().has_value();
  f->accept();
  refreshProduits();
  Avis::succes(
      edition ? QStringLiteral("Produit modifié avec succès") : QStringLiteral("Produit ajouté avec succès"),
      produitCoopecScreen::kDuree, window());
}

// Deletes after a confirmation. The role is checked before the question, so a user who is not
// Admin is refused at once instead of being asked to confirm.
QCoro::Task<> ProduitCoopecScreen::supprimerProduit(qint64 id) {
  QPointer<ProduitCoopecScreen> self(this);
  if (PreferencesStore::instance().texte(QStringLiteral("role")) != QLatin1String("Admin")) {
    Avis::erreur(_d.refusSuppression, produitCoopecScreen::kDuree, window());
    co_return;
  }
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerSuppression"), QStringLiteral("Confirmation"),
      QStringLiteral("Voulez-vous vraiment supprimer ce produit ?"), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"));
  // The screen can be destroyed while the question is open. The pointer is tested first, and
  // nothing below may run without it.
  if (!self || !oui) co_return;
  try {
    if (const auto refus = produitsCoopec::supprimerProduit(_d, id)) {
      Avis::erreur(*refus, produitCoopecScreen::kDuree, window());
      co_return;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Produit non supprimé : ") + texteErreur(e);
    co_return;
  }
  refreshProduits();
  Avis::succes(QStringLiteral("Produit supprimé"), produitCoopecScreen::kDuree, window());
}

// Runs either exchange, given as a function pointer, with the busy state around it. On an empty
// result the callers must return without touching a member, because the screen may no longer
// exist.
QCoro::Task<std::optional<produitsCoopec::IssueEchange>> ProduitCoopecScreen::echanger(
    QCoro::Task<produitsCoopec::IssueEchange> (*echange)(const DescripteurProduitCoopec&)) {
  if (_occupe) co_return std::nullopt;
  QPointer<ProduitCoopecScreen> self(this);
  setOccupe(true);
  const produitsCoopec::IssueEchange issue = co_await echange(_d);
  if (!self) co_return std::nullopt;
  setOccupe(false);
  co_return issue;
}

QCoro::Task<> ProduitCoopecScreen::envoi() {
  const auto fin = co_await echanger(&produitsCoopec::envoiProduits);
  if (!fin) co_return;
  const produitsCoopec::IssueEchange& issue = *fin;
  // The message is empty when another screen already runs an exchange on the same table: nothing
  // is shown then, but echangeTermine still goes out.
  if (!issue.message.isEmpty())
    BarreMessage::montrer(this, issue.message, produitCoopecScreen::kDuree,
                          issue.succes ? theme::kVertSucces : theme::kRougeErreur);
  Q_EMIT echangeTermine();
}

QCoro::Task<> ProduitCoopecScreen::recevoir() {
  const auto fin = co_await echanger(&produitsCoopec::recevoirProduits);
  if (!fin) co_return;
  const produitsCoopec::IssueEchange& issue = *fin;
  // Tested apart from success: a merge that failed part way also asks for a reload, so that the
  // list shows what the table now holds.
  if (issue.aRecharger) refreshProduits();
  // A missing idm or idsuc comes back as a toast; the other outcomes use the message bar, coloured
  // by success.
  if (issue.toast)
    Avis::erreur(issue.message, produitCoopecScreen::kDuree, window());
  else if (!issue.message.isEmpty())
    BarreMessage::montrer(this, issue.message, produitCoopecScreen::kDuree,
                          issue.succes ? theme::kVertSucces : theme::kRougeErreur);
  Q_EMIT echangeTermine();
}
