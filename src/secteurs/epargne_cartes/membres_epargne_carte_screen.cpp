/*
 * Shows the savings members in a searchable list and starts the work on them from there: forms,
 * card sales, deposits, payouts, receipts, PDF reports and server transfer. _fetch loads rows from
 * EpargneCarteService into _membres, _afficher turns them into cards, and a card or menu entry
 * passes its own copy of the row to the next step. Member changes end with a new _fetch, while
 * money operations push a receipt page. Work runs in coroutines that hold a QPointer to the screen
 * and test it after waiting, because the screen may be gone by then.
 */
#include "secteurs/epargne_cartes/membres_epargne_carte_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "core/chemins.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/professions.h"
#include "core/taches.h"
#include "depenses/feuille_saisie.h"
#include "impression/document_pdf.h"
#include "impression/rapport_genere.h"
#include "secteurs/epargne_cartes/dialogue_epargne.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "secteurs/epargne_cartes/epargne_permissions.h"
#include "secteurs/epargne_cartes/feuille_cartes_archivees.h"
#include "secteurs/epargne_cartes/feuille_cartes_membre.h"
#include "secteurs/epargne_cartes/feuille_historique_epargne.h"
#include "secteurs/epargne_cartes/feuille_nouvelle_carte.h"
#include "secteurs/epargne_cartes/feuille_operation_carte.h"
#include "secteurs/epargne_cartes/rapports_epargne.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace membresEpargneCarteScreen {
namespace {
// The waiting dialog of long work: Escape and the close button do nothing.
class DialogueAttente : public QDialog {
 public:
  using QDialog::QDialog;
  // QDialog sends both Escape and a close request through reject(), so this empty body blocks the
  // two together. The dialog therefore has to be ended by accept(), which is what _closeLoader
  // calls.
  void reject() override {}
};

// A member's card: a tap anywhere on it opens the member's cards.
class CarteMembre : public QFrame {
 public:
  using QFrame::QFrame;
  // Left empty, the card ignores taps: the handler tests it before the call.
  std::function<void()> touchee;

 protected:
  // The tap counts on release and only inside the card, so pressing and then sliding off the card
  // cancels it.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && touchee) touchee();
  }
};

QComboBox* choix(QWidget* parent, const QString& nom, const QStringList& valeurs) {
  auto* c = new QComboBox(parent);
  c->setObjectName(nom);
  c->addItems(valeurs);
  return c;
}

// A labelled choice in the form's column, or in a row of it.
QComboBox* choixLibelle(QBoxLayout* dans, QWidget* parent, const QString& nom, const QString& libelle,
                        const QStringList& valeurs) {
  // Label and list go into one block, added with stretch 1, so that two choices put in the same
  // row share its width. The buddy link ties the label to its list for keyboard and accessibility
  // use. The list is returned so that the caller can select a value in it.
  auto* bloc = new QWidget(parent);
  auto* v = disposition::colonne(bloc, {}, 2);
  auto* l = new QLabel(libelle, bloc);
  QComboBox* c = membresEpargneCarteScreen::choix(bloc, nom, valeurs);
  l->setBuddy(c);
  v->addWidget(l);
  v->addWidget(c);
  dans->addWidget(bloc, 1);
  return c;
}

// findText gives -1 for an empty or unlisted value, and entry 0 is then selected. A new member's
// form thus opens on "M.", "Célibataire" and "Père", the first entries of their lists.
void choisirOuDefaut(QComboBox* c, const QString& valeur) {
  const int i = c->findText(valeur);
  c->setCurrentIndex(i >= 0 ? i : 0);
}

// The sheet must hold a QLineEdit of that object name, since the result of findChild is used
// without a test. Renaming a field in _showMembreForm means renaming it here in the callers too.
// Outer spaces are dropped, so a name made of blanks counts as empty in _enregistrer.
QString texteFeuille(const QDialog* d, const char* nom) {
  return d->findChild<QLineEdit*>(QString::fromLatin1(nom))->text().trimmed();
}
// With no entry selected (index -1) currentText is an empty string, which is how a profession left
// on "Choisir" is stored as empty.
QString choixFeuille(const QDialog* d, const char* nom) {
  return d->findChild<QComboBox*>(QString::fromLatin1(nom))->currentText();
}
// Freezes or frees the member sheet around a save. The button itself stays enabled; its "occupe"
// property is what _enregistrer reads to ignore a second click. Call it with false after a
// failure, or the sheet stays locked.
void occuperFeuille(QDialog* d, bool oui) {
  for (QWidget* w : d->findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->setEnabled(!oui);
  auto* bouton = d->findChild<QPushButton*>(QStringLiteral("boutonEnregistrer"));
  bouton->setProperty("occupe", oui);
  bouton->setText(oui ? QStringLiteral("Veuillez patienter...") : QStringLiteral("💾  Enregistrer"));
}
}  // namespace

namespace {
using Periode = std::shared_ptr<std::pair<QDate, QDate>>;
}  // namespace

namespace {
// Used both when the row is built and after a new choice, so the button shows the same day as the
// shared pair.
void montrerDate(QPushButton* b, const QDate& d) {
  b->setText(d.toString(formatsDate::kJourStocke) + QStringLiteral("   📅"));
}

// Lets the user change one end of the period. The pair is held through a shared_ptr taken by
// value, so it outlives the period dialog if that dialog closes while the calendar is still open.
QCoro::Task<> choisirDate(QPointer<QPushButton> bouton, membresEpargneCarteScreen::Periode dates,
                          bool premier, QString titre) {
  // This reference points into the shared pair, not into a copy: assigning it below is what
  // _pickPeriode reads at the end. The parameter dates keeps the pair alive in the coroutine's
  // frame during the wait.
  QDate& date = premier ? dates->first : dates->second;
  const auto choisie = co_await dialogueDate::choisir(bouton ? bouton->window() : nullptr, titre, date,
                                                      QDate(2020, 1, 1), QDate(2100, 1, 1));
  // A cancelled calendar, or a button destroyed meanwhile, leaves the date as it was.
  if (!bouton || !choisie) co_return;
  date = *choisie;
  montrerDate(bouton, date);
}

// The period dialog: "Du" and "Au" rows over the shared dates, "Annuler" and "Valider".
QDialog* dialoguePeriode(QWidget* parent, const membresEpargneCarteScreen::Periode& dates) {
  // Builds the dialog without waiting for it; _pickPeriode does the waiting. The pair is changed
  // as soon as a day is picked, so "Valider" has nothing to copy, and "Annuler" works because
  // _pickPeriode then drops the pair.
  QVBoxLayout* l = nullptr;
  QDialog* d =
      dialogueEpargne::creer(parent, QStringLiteral("dialoguePeriode"), QStringLiteral("Période"), &l);
  d->setMinimumWidth(320);
  for (bool premier : {true, false}) {
    const QString libelle = premier ? QStringLiteral("Du") : QStringLiteral("Au");
    auto* h = new QHBoxLayout;
    auto* etiquette = new QLabel(libelle, d);
    etiquette->setMinimumWidth(30);
    h->addWidget(etiquette);
    auto* b = new QPushButton(d);
    b->setObjectName(premier ? QStringLiteral("dateDu") : QStringLiteral("dateAu"));
    b->setProperty("role", QStringLiteral("secondaire"));
    montrerDate(b, premier ? dates->first : dates->second);
    // dates is captured by value, which copies the pointer and not the days: both buttons and the
    // waiting coroutine work on the same pair. premier tells which end this row changes.
    QObject::connect(b, &QPushButton::clicked, d, [b, dates, premier, libelle] {
      lancerTache(membresEpargneCarteScreen::choisirDate(b, dates, premier, libelle),
                  QStringLiteral("Période"));
    });
    h->addWidget(b, 1);
    l->addLayout(h);
  }
  dialogueEpargne::boutons(d, l, QStringLiteral("annulerPeriode"), QStringLiteral("Valider"),
                           QStringLiteral("validerPeriode"), "primaire");
  return d;
}

// A sheet as tall as its content needs; it scrolls beyond the window.
int hauteurFeuille(QDialog* d) {
  // Adds 64 pixels to the height the scrolled content asks for: a content of 500 gives 564. A
  // sheet without a filled scroll area falls back to 400, hence 464. Call it once the content has
  // been added, as the size hint depends on it.
  auto* defile = d->findChild<QScrollArea*>();
  const int contenu = defile && defile->widget() ? defile->widget()->sizeHint().height() : 400;
  return contenu + 64;
}

// Pairs the key of a member row with the object name of its field in the sheet. champsFormulaire
// walks this table, so a plain text field added to _showMembreForm is saved only once it is listed
// here. The profession is left out because its value depends on the list and on the free text
// together.
const char* const kChampsTexte[][2] = {
    {"nom", "champNom"},         {"prenom", "champPrenom"}, {"telephone", "champTelephone"},
    {"adresse", "champAdresse"}, {"axe", "champAxe"},       {"nom_parrain", "champNomParrain"}};
}  // namespace
}  // namespace membresEpargneCarteScreen

// The leading :: names the namespace professions and not this method of the same name.
const QStringList& MembresEpargneCarteScreen::professions() { return ::professions::liste(); }
// The list is built at the first call and lives until the program ends, so returning a reference
// is valid. Order matters in this list and in the two below: choisirOuDefaut takes the first entry
// when a member has no listed value.
const QStringList& MembresEpargneCarteScreen::civilites() {
  static const QStringList c = {QStringLiteral("M."), QStringLiteral("Mme"), QStringLiteral("Mlle")};
  return c;
}
const QStringList& MembresEpargneCarteScreen::etatsCivils() {
  static const QStringList e = {QStringLiteral("Célibataire"), QStringLiteral("Marié(e)"),
                                QStringLiteral("Divorcé(e)"), QStringLiteral("Veuf(ve)")};
  return e;
}
const QStringList& MembresEpargneCarteScreen::relations() {
  static const QStringList r = {QStringLiteral("Père"), QStringLiteral("Mère"), QStringLiteral("Oncle"),
                                QStringLiteral("Cousin")};
  return r;
}

// The trim removes the joining space when one half is missing: an empty "nom" with "Awa" as
// "prenom" gives "Awa", and two empty halves give an empty text, which _membreCard shows as "?" in
// the avatar.
QString MembresEpargneCarteScreen::_nomComplet(const Row& m) {
  return (enTexte::champ(m, "nom") + QLatin1Char(' ') + enTexte::champ(m, "prenom")).trimmed();
}

// Builds the bar, the search row, the list and the floating button, then starts the first load.
// The buttons that depend on rights start hidden and are shown by _fetch when a load ends, so they
// do not appear before the rights have been read.
MembresEpargneCarteScreen::MembresEpargneCarteScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MembresEpargneCarteScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Membres — Épargne"), &droite));
  _boutonRapports =
      bouton::outil(QStringLiteral("📄"), QStringLiteral("Rapports"), this, QStringLiteral("boutonRapports"));
  _boutonRapports->setAccessibleName(QStringLiteral("Rapports"));
  _boutonRapports->setAutoRaise(true);
  _boutonRapports->hide();
  connect(_boutonRapports, &QToolButton::clicked, this, [this] { _showRapportsMenu(); });
  droite->addWidget(_boutonRapports);
  _boutonSync = bouton::outil(QStringLiteral("⇅"), QStringLiteral("Importer / Exporter"), this,
                              QStringLiteral("boutonSync"));
  _boutonSync->setAccessibleName(QStringLiteral("Importer / Exporter"));
  _boutonSync->setAutoRaise(true);
  connect(_boutonSync, &QToolButton::clicked, this, [this] { _showSyncMenu(); });
  droite->addWidget(_boutonSync);
  _boutonPlus = boutonMenu(this, QStringLiteral("boutonPlus"), QStringLiteral("Plus d'options"));
  _boutonPlus->hide();
  // A new menu is built at each click, so its entries follow the rights of that moment. It deletes
  // itself on closing; otherwise the menus would pile up as children of the screen.
  connect(_boutonPlus, &QToolButton::clicked, this, [this] {
    QMenu* m = menuPlus();
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(_boutonPlus->mapToGlobal(QPoint(0, _boutonPlus->height())));
  });
  droite->addWidget(_boutonPlus);

  auto* zoneRecherche = new QWidget(this);
  auto* lr = disposition::ligne(zoneRecherche, {12, 10, 12, 6});
  lr->addWidget(new QLabel(QStringLiteral("🔍"), zoneRecherche));
  _recherche = saisie::champ(zoneRecherche, QStringLiteral("rechercheMembre"),
                             QStringLiteral("Rechercher un membre…"));
  _recherche->setClearButtonEnabled(true);
  // Typing does not search by itself: Enter or the arrow button starts _fetch, which reads the
  // text of this field.
  connect(_recherche, &QLineEdit::returnPressed, this,
          [this] { lancerTache(_fetch(), QStringLiteral("Membres")); });
  lr->addWidget(_recherche, 1);
  auto* chercher = bouton::outil(QStringLiteral("→"), QStringLiteral("Rechercher"), zoneRecherche,
                                 QStringLiteral("boutonRecherche"));
  chercher->setAccessibleName(QStringLiteral("Rechercher"));
  connect(chercher, &QToolButton::clicked, this,
          [this] { lancerTache(_fetch(), QStringLiteral("Membres")); });
  lr->addWidget(chercher);
  racine->addWidget(zoneRecherche);

  _progression = barreAttente::creer(this, QStringLiteral("progressionMembres"), 3);
  _progression->hide();
  racine->addWidget(_progression);

  auto* defile = defilement::zone(this, QStringLiteral("listeMembres"));
  _liste = surface::fond(defile, "transparent");
  // The column keeps a fixed frame: the "Aucun membre." label at index 0 and a stretch at the end,
  // with the member cards between them. _afficher counts on exactly these two permanent items, so
  // another fixed widget added here means changing its limits as well.
  _colonne = new QVBoxLayout(_liste);
  _colonne->setContentsMargins(12, 6, 12, 90);  // room for the floating button
  _colonne->setSpacing(8);
  _vide = libelle::simple(QStringLiteral("Aucun membre."), _liste, "discret", QStringLiteral("aucunMembre"));
  _vide->setAlignment(Qt::AlignHCenter);
  _vide->setContentsMargins(0, 120, 0, 0);
  _colonne->addWidget(_vide);
  _colonne->addStretch();
  defile->setWidget(_liste);
  racine->addWidget(defile, 1);

  // This button belongs to no layout, as it floats over the list. resizeEvent gives it its place
  // and size.
  _boutonMembre =
      bouton::simple(QStringLiteral("👤+  Membre"), this, "primaire", QStringLiteral("boutonNouveauMembre"));
  _boutonMembre->setProperty("forme", QStringLiteral("pilule"));
  _boutonMembre->setMinimumHeight(48);
  _boutonMembre->hide();
  connect(_boutonMembre, &QPushButton::clicked, this, [this] { _showMembreForm(); });

  clavier::premierFocus(this, _recherche);
  clavier::retour(this);
  // Must come after the widgets above: _init changes _boutonSync, and the _fetch it starts uses
  // the search field and the progress bar.
  _init();
  // The reload handed over is _fetch itself, so a refresh made through it keeps the search text in
  // place and supersedes a load still under way.
  suiviReception::suivre(this, {QStringLiteral("membres_epargnes_cartes")}, [this] { return _fetch(); });
}

// Copies the profile settings into members once, when the screen is built. A setting changed later
// is not seen by this instance, whose PDF headers and default card price keep the values read
// here.
void MembresEpargneCarteScreen::_init() {
  const PreferencesStore& p = PreferencesStore::instance();
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  _entreprise = firme.entreprise;
  _adresse = firme.adresse;
  _telephone = firme.telephone;
  _nomSuccursale = firme.succursale;
  _nomUser = firme.nom;
  _role = p.texte(QStringLiteral("role"));
  // The currencies fall back in two steps: "devise_carte", then "devise", then USD. With only
  // "devise" set to EUR, both members hold EUR; with neither set, both hold USD.
  _devise = p.texte(QStringLiteral("devise"), QStringLiteral("USD"));
  _deviseCarte = p.texte(QStringLiteral("devise_carte"), _devise);
  // Typed in the profile with a comma or a point; anything else is no price.
  _prixCarte = lecteurNombre::valeur(p.texte(QStringLiteral("prix_carte_epargne"))).value_or(0);
  _loadLogo();
  // With "internet_only" on "oui" the import and export button is hidden; a missing setting counts
  // as "non" and leaves it visible.
  _onlineOnly = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _boutonSync->setVisible(!_onlineOnly);
  lancerTache(_fetch(), QStringLiteral("Membres"));
}

// Takes the first file that exists, in the order png, jpg, jpeg. _logo is emptied first, so it
// stays empty when the folder or the files are missing, and the PDF context then carries an empty
// logo.
void MembresEpargneCarteScreen::_loadLogo() {
  _logo.clear();
  const QDir dossier(chemins::dossierDocuments() + QStringLiteral("/img"));
  if (!dossier.exists()) return;
  for (const char* nom : {"logo.png", "logo.jpg", "logo.jpeg"}) {
    QFile f(dossier.filePath(QString::fromLatin1(nom)));
    if (!f.exists()) continue;
    // A file that exists but cannot be opened ends the search: the next names are not tried, the
    // reason goes to the log and the screen works on without a logo.
    if (!f.open(QIODevice::ReadOnly)) {
      qInfo().noquote() << QStringLiteral("Erreur chargerLogoEntreprise: ") + f.errorString();
      return;
    }
    _logo = f.readAll();
    return;
  }
}

// The comparison ignores case, so "Admin" and "ADMIN" match too. Spaces are not trimmed.
bool MembresEpargneCarteScreen::_isAdmin() const { return _role.toLower() == QLatin1String("admin"); }

// Green reports success, orange a refusal the user can act on (missing right, invalid entry), and
// red a failure. Choose the kind by that meaning, as the colour is the only thing it changes.
void MembresEpargneCarteScreen::message(const QString& texte, Genre genre) {
  const QColor fond = genre == Genre::Succes  ? theme::kVertSucces
                      : genre == Genre::Refus ? theme::kOrangeAvertissement
                                              : theme::kRougeErreur;
  BarreMessage::montrer(this, texte, 4000, fond);
}

// Tests a right at the moment of the action, in addition to the hidden buttons and menu entries.
// The action is placed inside a sentence, so it must be an infinitive phrase without a full stop:
// "supprimer un membre" gives "Vous n'êtes pas autorisé à supprimer un membre. Demandez l'accès…".
// Callers stop on false and need no message of their own.
bool MembresEpargneCarteScreen::_autorise(const QString& key, const QString& action) {
  if (EpargnePermissions::a(key)) return true;
  message(QStringLiteral("Vous n'êtes pas autorisé à ") + action +
              QStringLiteral(". Demandez l'accès à votre administrateur."),
          Genre::Refus);
  return false;
}

void MembresEpargneCarteScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The button is at least 130 by 48 and sits 20 pixels from the right and bottom edges. In a
  // screen of 800 by 600 with that minimum size it lands at x = 650 and y = 532.
  const QSize s = _boutonMembre->sizeHint().expandedTo(QSize(130, 48));
  _boutonMembre->setGeometry(width() - s.width() - 20, height() - s.height() - 20, s.width(), s.height());
  _boutonMembre->raise();
}

// Loads the members that match the search field and refreshes what depends on the rights. Several
// calls may overlap, for instance a search started while a save reloads the list; the counter
// _demande decides which one may touch the screen.
QCoro::Task<> MembresEpargneCarteScreen::_fetch() {
  QPointer<MembresEpargneCarteScreen> self(this);
  // Takes a number for this request. If request 1 is still waiting when request 2 starts, _demande
  // is 2, so the rows or the error of request 1 are dropped whichever of the two answers first.
  // This keeps the list in step with the last search.
  const int demande = ++_demande;
  _chargement = true;
  _progression->show();
  const QString recherche = _recherche->text().trimmed();
  try {
    Rows lignes = co_await EpargneCarteService::instance().getMembres(recherche);
    if (!self) co_return;
    // Only the latest request's answer is shown.
    if (demande == _demande) {
      _membres = std::move(lignes);
      _afficher();
    }
  } catch (const std::exception& e) {
    // The screen may have been destroyed during the wait, so self is tested before a member is
    // read, here as well as on the normal path.
    if (!self) co_return;
    if (demande == _demande)
      message(QStringLiteral("Erreur de chargement : ") + texteErreur(e), Genre::Erreur);
  }
  // A superseded request leaves here without hiding the progress bar, because the newer request is
  // still using it and will hide it itself.
  if (demande != _demande) co_return;
  _chargement = false;
  _progression->hide();
  // The rights are read again after a load, failed or not, so a change in them shows up at the
  // next refresh. A failed load keeps the previous list on screen but still reaches this point.
  _boutonMembre->setVisible(EpargnePermissions::peutAjouterMembre());
  _boutonRapports->setVisible(EpargnePermissions::peutVoirRapports());
  _boutonPlus->setVisible(EpargnePermissions::peutVoirHistorique() || EpargnePermissions::peutVoirArchives());
  _boutonMembre->raise();
  // Emitted once for the latest request, after success and after failure alike. A superseded
  // request emits nothing.
  Q_EMIT chargementTermine();
}

void MembresEpargneCarteScreen::_afficher() {
  // Removes the old cards, which sit between the label at index 0 and the final stretch. With
  // three cards the column counts 5 items, and index 1 is taken three times until 2 remain.
  while (_colonne->count() > 2) {
    QLayoutItem* item = _colonne->takeAt(1);
    // Deleting a layout item does not delete the widget it manages, so the card is deleted first
    // and its item after it.
    delete item->widget();
    delete item;
  }
  _vide->setVisible(_membres.isEmpty());
  // The first card goes to index 1, just after the hidden label, and the rest follow in the order
  // of _membres.
  for (int i = 0; i < _membres.size(); ++i) _colonne->insertWidget(1 + i, _membreCard(_membres.at(i)));
}

// Builds one line of the list. The handlers capture the row by value, because _membres is replaced
// at the next load while a menu or a coroutine started from the old card may still be in use.
QWidget* MembresEpargneCarteScreen::_membreCard(const Row& membre) {
  auto* carte = new membresEpargneCarteScreen::CarteMembre(_liste);
  carte->setCursor(Qt::PointingHandCursor);
  QPointer<MembresEpargneCarteScreen> self(this);
  carte->touchee = [self, membre] {
    if (self) lancerTache(self->_showCartesOperation(membre), QStringLiteral("Cartes du membre"));
  };
  carte->setObjectName(QStringLiteral("carteMembre"));
  carte->setProperty("role", QStringLiteral("carte"));
  // Puts the member's identifier on the widget, so that a card can be matched to its row without
  // reading its texts.
  carte->setProperty("iu", membre.value(QStringLiteral("iu")));
  auto* l = disposition::ligne(carte, {12, 8, 8, 8});
  const QString nom = _nomComplet(membre);
  auto* avatar = new QLabel(nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(), carte);
  avatar->setObjectName(QStringLiteral("avatarMembre"));
  avatar->setProperty("role", QStringLiteral("avatar"));
  avatar->setFixedSize(40, 40);
  avatar->setAlignment(Qt::AlignCenter);
  l->addWidget(avatar);
  auto* textes = disposition::colonne(2);
  auto* titre = libelle::simple(nom, carte, {}, QStringLiteral("titreMembre"));
  police::gras(titre);
  QString sous = enTexte::champ(membre, "telephone");
  if (!enTexte::champ(membre, "profession").isEmpty())
    sous += QStringLiteral(" • ") + enTexte::champ(membre, "profession");
  auto* sousTitre = libelle::simple(sous, carte, "discret", QStringLiteral("sousTitreMembre"));
  textes->addWidget(titre);
  textes->addWidget(sousTitre);
  l->addLayout(textes, 1);
  // The tool button takes its own clicks, so opening the menu does not also count as a tap on the
  // card below it.
  auto* menu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Actions"), carte, QStringLiteral("menuMembre"));
  menu->setAccessibleName(QStringLiteral("Actions sur ") + nom);
  menu->setAutoRaise(true);
  connect(menu, &QToolButton::clicked, this, [this, membre, menu] {
    QMenu* m = menuMembre(membre);
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(menu->mapToGlobal(QPoint(0, menu->height())));
  });
  l->addWidget(menu);
  return carte;
}

// Lists the actions the current rights allow, and the caller has to show and delete the menu.
// "Dépôt / Retrait" needs just one of the two rights, since the operation sheet is told later
// which of them the agent has. The sheets and the deletion check the rights again when they start.
QMenu* MembresEpargneCarteScreen::menuMembre(const Row& membre) {
  auto* m = new QMenu(this);
  m->setObjectName(QStringLiteral("menuMembreOuvert"));
  if (EpargnePermissions::peutVendreCarte())
    connect(m->addAction(QStringLiteral("Nouvelle carte")), &QAction::triggered, this,
            [this, membre] { _showNouvelleCarte(membre); });
  if (EpargnePermissions::a(QStringLiteral("ec_depot")) ||
      EpargnePermissions::a(QStringLiteral("ec_retrait")))
    connect(m->addAction(QStringLiteral("Dépôt / Retrait")), &QAction::triggered, this, [this, membre] {
      lancerTache(_showCartesOperation(membre), QStringLiteral("Cartes du membre"));
    });
  m->addSeparator();
  if (EpargnePermissions::peutModifierMembre())
    connect(m->addAction(QStringLiteral("Modifier")), &QAction::triggered, this,
            [this, membre] { _showMembreForm(membre); });
  if (EpargnePermissions::peutSupprimerMembre())
    connect(m->addAction(QStringLiteral("Supprimer")), &QAction::triggered, this, [this, membre] {
      lancerTache(demanderConfirmationSuppression(membre), QStringLiteral("Suppression membre"));
    });
  return m;
}

// Opens the sheet for a new member when the row is empty, and for an existing one otherwise.
// Returns null when the right is missing. The sheet deletes itself on closing, so a caller must
// not keep the raw pointer beyond that.
QDialog* MembresEpargneCarteScreen::_showMembreForm(const Row& membre) {
  const bool edition = !membre.isEmpty();
  if (edition ? !_autorise(QStringLiteral("ec_modifier_membre"), QStringLiteral("modifier une fiche membre"))
              : !_autorise(QStringLiteral("ec_ajouter_membre"), QStringLiteral("enregistrer un membre")))
    return nullptr;
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col = feuilleSaisie::charpente(
      d, QStringLiteral("feuilleMembre"),
      edition ? QStringLiteral("Modifier le membre") : QStringLiteral("Nouveau membre"));
  QWidget* contenu = col->parentWidget();
  // Creates a text field and fills it from the row. For a new member the row is empty, and so are
  // the fields. It captures by reference, which is fine because it is used only while this method
  // runs.
  const auto champ = [&](const char* nom, const char* libelle, const char* cle) {
    QLineEdit* c = feuilleSaisie::champ(col, QString::fromLatin1(nom), QString::fromUtf8(libelle), false);
    c->setText(enTexte::champ(membre, cle));
    return c;
  };
  champ("champNom", "Nom", "nom");
  champ("champPrenom", "Prénom", "prenom");
  champ("champTelephone", "Téléphone", "telephone")->setInputMethodHints(Qt::ImhDialableCharactersOnly);

  auto* rangProfession = new QHBoxLayout;
  QComboBox* profession =
      membresEpargneCarteScreen::choixLibelle(rangProfession, contenu, QStringLiteral("choixProfession"),
                                              QStringLiteral("Profession"), professions());
  profession->setPlaceholderText(QStringLiteral("Choisir"));
  col->addLayout(rangProfession);
  QLineEdit* preciser = champ("champPreciserProfession", "Préciser la profession", "profession");
  // The whole line, label included, is looked up by name so that it can be hidden as one. The name
  // must stay "ligne_" followed by the name of the field created just above.
  QWidget* lignePreciser = contenu->findChild<QWidget*>(QStringLiteral("ligne_champPreciserProfession"));
  const QString stockee = enTexte::champ(membre, "profession");
  // Three cases: no stored profession leaves the list on its placeholder; a listed one is selected
  // and the free field emptied; an unlisted one, or "Autre" itself, selects "Autre" and keeps the
  // stored text in the free field. Emptying the field in the first two cases prevents an old text
  // from reappearing if the agent then picks "Autre".
  if (stockee.isEmpty()) {
    profession->setCurrentIndex(-1);
    preciser->clear();
  } else if (professions().contains(stockee) && stockee != QLatin1String("Autre")) {
    profession->setCurrentText(stockee);
    preciser->clear();
  } else {
    profession->setCurrentText(QStringLiteral("Autre"));  // its own text stays in the field
  }
  // The first state is set by hand because the selections made above happened before the signal
  // below was connected.
  lignePreciser->setVisible(profession->currentText() == QLatin1String("Autre"));
  connect(profession, &QComboBox::currentTextChanged, lignePreciser,
          [lignePreciser](const QString& t) { lignePreciser->setVisible(t == QLatin1String("Autre")); });

  champ("champAdresse", "Adresse", "adresse");
  auto* rangCivil = new QHBoxLayout;
  membresEpargneCarteScreen::choisirOuDefaut(
      membresEpargneCarteScreen::choixLibelle(rangCivil, contenu, QStringLiteral("choixCivilite"),
                                              QStringLiteral("Civilité"), civilites()),
      enTexte::champ(membre, "civilite"));
  membresEpargneCarteScreen::choisirOuDefaut(
      membresEpargneCarteScreen::choixLibelle(rangCivil, contenu, QStringLiteral("choixEtatCivil"),
                                              QStringLiteral("État civil"), etatsCivils()),
      enTexte::champ(membre, "etat_civil"));
  col->addLayout(rangCivil);
  champ("champAxe", "Axe", "axe");
  champ("champNomParrain", "Nom du parrain", "nom_parrain");
  auto* rangRelation = new QHBoxLayout;
  membresEpargneCarteScreen::choisirOuDefaut(
      membresEpargneCarteScreen::choixLibelle(rangRelation, contenu, QStringLiteral("choixRelation"),
                                              QStringLiteral("Relation avec le parrain"), relations()),
      enTexte::champ(membre, "relation_parrain"));
  col->addLayout(rangRelation);

  auto* enregistrer = bouton::simple(QStringLiteral("💾  Enregistrer"), contenu, "primaire",
                                     QStringLiteral("boutonEnregistrer"), 44);
  col->addSpacing(8);
  col->addWidget(enregistrer);
  col->addStretch();
  // Only the identifier goes to the save; an empty one means a new member. The other values are
  // read from the sheet when the button is clicked.
  const QString iu = enTexte::champ(membre, "iu");
  QPointer<QDialog> feuille(d);
  connect(enregistrer, &QPushButton::clicked, this, [this, feuille, iu] {
    lancerTache(_enregistrer(feuille, iu), QStringLiteral("Enregistrement membre"));
  });
  clavier::actionPrincipale(d, enregistrer);
  feuilleSaisie::ouvrir(d, 760);
  d->findChild<QLineEdit*>(QStringLiteral("champNom"))->setFocus();
  return d;
}

// Turns the sheet into a row under the stored keys, for both adding and updating. It only reads,
// and it expects the sheet built by _showMembreForm, as it finds the fields by their object names.
Row MembresEpargneCarteScreen::champsFormulaire(const QDialog* feuille) {
  Row champs;
  for (const auto& c : membresEpargneCarteScreen::kChampsTexte)
    champs.insert(QString::fromLatin1(c[0]), membresEpargneCarteScreen::texteFeuille(feuille, c[1]));
  const QString profession = membresEpargneCarteScreen::choixFeuille(feuille, "choixProfession");
  // "Autre" stores what the agent typed, possibly nothing.
  champs.insert(QStringLiteral("profession"),
                profession == QLatin1String("Autre")
                    ? membresEpargneCarteScreen::texteFeuille(feuille, "champPreciserProfession")
                    : profession);
  champs.insert(QStringLiteral("civilite"),
                membresEpargneCarteScreen::choixFeuille(feuille, "choixCivilite"));
  champs.insert(QStringLiteral("etat_civil"),
                membresEpargneCarteScreen::choixFeuille(feuille, "choixEtatCivil"));
  champs.insert(QStringLiteral("relation_parrain"),
                membresEpargneCarteScreen::choixFeuille(feuille, "choixRelation"));
  return champs;
}

// Saves the sheet: checks, freezes it, writes, then closes it and reloads the list. On failure the
// sheet stays open with what was typed, ready for another try.
QCoro::Task<> MembresEpargneCarteScreen::_enregistrer(QPointer<QDialog> feuille, QString iu) {
  QPointer<MembresEpargneCarteScreen> self(this);
  if (!feuille) co_return;
  // A second click during the write finds the property set and stops here, so one sheet does not
  // add the same member twice.
  if (feuille->findChild<QPushButton*>(QStringLiteral("boutonEnregistrer"))->property("occupe").toBool())
    co_return;
  if (membresEpargneCarteScreen::texteFeuille(feuille, "champNom").isEmpty()) {
    message(QStringLiteral("Le nom est requis."), Genre::Refus);
    co_return;
  }
  // The values are copied before the wait, so the write no longer depends on the sheet.
  const Row champs = champsFormulaire(feuille);
  membresEpargneCarteScreen::occuperFeuille(feuille, true);
  try {
    if (iu.isEmpty())
      co_await EpargneCarteService::instance().addMembre(champs);
    else
      co_await EpargneCarteService::instance().updateMembre(iu, champs);
  } catch (const std::exception& e) {
    // The screen and the sheet are tested apart: the user may have closed the sheet while the
    // screen is still there, and the error must then still be shown.
    if (!self) co_return;
    if (feuille) membresEpargneCarteScreen::occuperFeuille(feuille, false);
    message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
    co_return;
  }
  if (!self) co_return;
  if (feuille) feuille->close();
  message(QStringLiteral("Membre enregistré."), Genre::Succes);
  co_await _fetch();
}

// Checks the right, asks for confirmation, deletes and reloads. The row is taken by value because
// the menu and the card it came from may be gone before the user answers.
QCoro::Task<> MembresEpargneCarteScreen::demanderConfirmationSuppression(Row membre) {
  QPointer<MembresEpargneCarteScreen> self(this);
  if (!_autorise(QStringLiteral("ec_supprimer_membre"), QStringLiteral("supprimer un membre"))) co_return;
  QDialog* d = dialogueEpargne::suppression(
      this, QStringLiteral("dialogueSupprimerMembre"), QStringLiteral("Supprimer le membre"),
      QStringLiteral("Supprimer ") + _nomComplet(membre) + QStringLiteral(" ?"), false);
  const int r = co_await dialogueDate::attendre(d);
  if (!self || r != QDialog::Accepted) co_return;
  try {
    co_await EpargneCarteService::instance().deleteMembre(membre.value(QStringLiteral("iu")).toString());
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
    co_return;
  }
  if (!self) co_return;
  message(QStringLiteral("Membre supprimé."), Genre::Succes);
  co_await _fetch();
}

// ---- transfer with the server -----------------------------------------------------------------------

QDialog* MembresEpargneCarteScreen::_showSyncMenu() {
  // Offers the two directions of the transfer. The rights are not involved here; the button that
  // leads to it depends on the "internet_only" setting.
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col =
      feuilleSaisie::charpente(d, QStringLiteral("feuilleSync"), QStringLiteral("Importer / Exporter"));
  const auto entree = [&](const char* nom, const QString& texte, bool exporter) {
    auto* b = bouton::simple(texte, col->parentWidget(), "lien", QString::fromLatin1(nom));
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 4px;"));
    col->addWidget(b);
    // The sheet closes first, so the period dialog opened by _runSync appears over the screen and
    // not over this sheet. exporter is copied into the handler, as the helper's own parameters end
    // with its call.
    connect(b, &QPushButton::clicked, this, [this, d, exporter] {
      d->close();
      lancerTache(_runSync(exporter), QStringLiteral("Transfert épargne"));
    });
  };
  entree("exporterServeur", QStringLiteral("☁⬆   Exporter vers le serveur"), true);
  entree("importerServeur", QStringLiteral("☁⬇   Importer depuis le serveur"), false);
  col->addStretch();
  feuilleSaisie::ouvrir(d, 230);
  return d;
}

// Asks for a period and gives it back, or nothing when the dialog is cancelled or the screen is
// gone. Callers must test the result before showing the waiting dialog.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> MembresEpargneCarteScreen::_pickPeriode() {
  QPointer<MembresEpargneCarteScreen> self(this);
  // The proposal runs from 2592000 seconds ago, that is 30 days of 86400 seconds, to today. At
  // noon on 30 June it reads 31 May to 30 June.
  const QDateTime maintenant = horloge::maintenant();
  const membresEpargneCarteScreen::Periode dates =
      std::make_shared<std::pair<QDate, QDate>>(maintenant.addSecs(-2592000).date(), maintenant.date());
  const int r = co_await dialogueDate::attendre(membresEpargneCarteScreen::dialoguePeriode(this, dates));
  if (!self || r != QDialog::Accepted) co_return std::nullopt;
  co_return *dates;
}

// Shows the waiting dialog with show() and not exec(), so the calling coroutine goes on working
// behind it. Whoever calls it must reach _closeLoader on the error path as well, because the user
// cannot close the dialog.
void MembresEpargneCarteScreen::_showLoader() {
  // A second call while the dialog is up does nothing, so there is at most one, and the first
  // _closeLoader removes it.
  if (_attente) return;
  auto* d = new membresEpargneCarteScreen::DialogueAttente(this);
  d->setObjectName(QStringLiteral("attenteGeneration"));
  // With CustomizeWindowHint and only the title hint, the window asks for no close button.
  d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  d->setModal(true);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::ligne(d, {24, 20, 24, 20});
  auto* barre = barreAttente::creer(d);
  barre->setFixedWidth(60);
  l->addWidget(barre);
  l->addWidget(new QLabel(QStringLiteral("Génération en cours..."), d));
  _attente = d;
  d->show();
}

// Does nothing when no dialog is open. The PDF methods rely on this: they call it before offering
// the document and again in their catch block if that offer fails.
void MembresEpargneCarteScreen::_closeLoader() {
  if (_attente) _attente->accept();
  _attente = nullptr;
}

// Exports or imports the operations of a chosen period. Cancelling the period ends it without a
// message or a signal.
QCoro::Task<> MembresEpargneCarteScreen::_runSync(bool exporter) {
  QPointer<MembresEpargneCarteScreen> self(this);
  const auto periode = co_await _pickPeriode();
  if (!self || !periode) co_return;
  // The service receives the two days as text in the stored day format, the same one used for
  // date_operation.
  const QString debut = periode->first.toString(formatsDate::kJourStocke);
  const QString fin = periode->second.toString(formatsDate::kJourStocke);
  _showLoader();
  try {
    EpargneCarteService& s = EpargneCarteService::instance();
    int n = 0;
    if (exporter)
      n = co_await s.exportVersServeur(debut, fin);
    else
      n = co_await s.importerDepuisServeur(debut, fin);
    if (!self) co_return;
    // The waiting dialog is modal, so it is removed before the message and the reload.
    _closeLoader();
    message((exporter ? QStringLiteral("Export") : QStringLiteral("Import")) + QStringLiteral(" terminé (") +
                QString::number(n) + QStringLiteral(" éléments)."),
            Genre::Succes);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _closeLoader();
    message(QStringLiteral("Erreur de synchronisation : ") + texteErreur(e), Genre::Erreur);
    // The failure path gives the signal itself since it skips the reload; after a success the
    // signal comes once the list has been reloaded. Code waiting for syncTerminee is thus released
    // in both cases.
    Q_EMIT syncTerminee();
    co_return;
  }
  co_await _fetch();
  if (self) Q_EMIT syncTerminee();
}

// ---- cards, operations, receipts and passbooks -------------------------------------------------------

carnetEpargne::ContextePdf MembresEpargneCarteScreen::contextePdf() const {
  // The values are matched to the fields of ContextePdf by position, so a change in that struct's
  // order must be repeated here.
  return carnetEpargne::ContextePdf{_entreprise, _adresse, _telephone, _nomSuccursale, _nomUser, _logo};
}

QString MembresEpargneCarteScreen::_genNumero() {
  // The upper bound is excluded, so the number runs from 10000 to 99999 and has five digits.
  return QString::number(QRandomGenerator::global()->bounded(10000, 100000));
}

// First step of a tap on a member: reads the cards and shows them in a sheet that leads to an
// operation or to the passbook. With no card there is nothing to choose, so a refusal is shown and
// no sheet opens.
QCoro::Task<> MembresEpargneCarteScreen::_showCartesOperation(Row membre) {
  QPointer<MembresEpargneCarteScreen> self(this);
  Rows cartes;
  try {
    cartes = co_await EpargneCarteService::instance().getCartes(enTexte::champ(membre, "iu"));
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
    co_return;
  }
  if (!self) co_return;
  if (cartes.isEmpty()) {
    message(QStringLiteral("Aucune carte active pour ce membre."), Genre::Refus);
    co_return;
  }
  auto* f = new FeuilleCartesMembre(this, membre, cartes);
  // The sheet only reports the chosen card. The member is captured by value and joined to it here,
  // since the next steps need both rows.
  connect(f, &FeuilleCartesMembre::operer, this, [this, membre](const Row& carte) {
    lancerTache(_showOperation(membre, carte), QStringLiteral("Opération carte"));
  });
  connect(f, &FeuilleCartesMembre::carnet, this, [this, membre](const Row& carte) {
    lancerTache(_genCarnet(membre, carte), QStringLiteral("Carnet"));
  });
  // The sheet takes 70 % of the window's height but at least 240 pixels: a window of 1000 gives
  // 700, while one of 300 would give 210 and gets 240.
  feuilleSaisie::ouvrir(f, std::max(240, int(window()->height() * 0.7)));
}

// Opens the sale sheet with the default price, the card currency, a drawn number and today's date.
// The rest of the sale happens in _enregistrerCarte, on the sheet's signal. Returns null when the
// right is missing.
FeuilleNouvelleCarte* MembresEpargneCarteScreen::_showNouvelleCarte(const Row& membre) {
  if (!_autorise(QStringLiteral("ec_vendre_carte"), QStringLiteral("vendre une carte"))) return nullptr;
  auto* f = new FeuilleNouvelleCarte(this, membre, _prixCarte, _deviseCarte, _genNumero(),
                                     horloge::maintenant().date());
  QPointer<FeuilleNouvelleCarte> feuille(f);
  connect(f, &FeuilleNouvelleCarte::enregistrer, this,
          [this, feuille] { lancerTache(_enregistrerCarte(feuille), QStringLiteral("Vente de carte")); });
  feuilleSaisie::ouvrir(f, membresEpargneCarteScreen::hauteurFeuille(f));
  f->findChild<QLineEdit*>(QStringLiteral("champMise"))->setFocus();
  return f;
}

// Checks the entries, creates the card, then opens the receipt with the balance read back from the
// service. The checks come before the sheet is marked busy, so a refused entry can be corrected at
// once.
QCoro::Task<> MembresEpargneCarteScreen::_enregistrerCarte(QPointer<FeuilleNouvelleCarte> feuille) {
  QPointer<MembresEpargneCarteScreen> self(this);
  if (!feuille || feuille->occupe()) co_return;
  // The daily amount is read with its own rule, nonNul, while the card price further down is read
  // without it, as an empty price is accepted there.
  lecteurNombre::ReglesMontant reglesMise;
  reglesMise.nonNul = true;
  QString refus;
  const std::optional<double> mise = erreurChamp::lireMontant(
      feuille->champMise(), QStringLiteral("Mise (épargne / jour)"), reglesMise, &refus);
  if (!mise) {
    message(lecteurNombre::refusAvecRaison(QStringLiteral("Mise invalide."), refus), Genre::Refus);
    co_return;
  }
  if (feuille->numero().isEmpty()) {
    message(QStringLiteral("Numéro requis."), Genre::Refus);
    co_return;
  }
  // An empty amount sells the card without its purchase; a negative one would print a receipt for
  // money that never came in.
  const std::optional<double> montant = erreurChamp::lireMontant(
      feuille->champMontant(), QStringLiteral("Montant de la carte à payer"), &refus);
  if (!montant) {
    message(refus, Genre::Refus);
    co_return;
  }
  feuille->setOccupe(true);
  // One reading of the clock serves both the operation date and the receipt number, so the two
  // cannot fall on different days when the sale happens around midnight.
  const QDateTime moment = horloge::maintenant();
  const QString date = moment.toString(formatsDate::kJourStocke);
  // Member and card are copied out of the sheet now, because the sheet is closed before the
  // receipt is built from them.
  const Row membre = feuille->membre();
  const Row carte{{QStringLiteral("iu_membre"), enTexte::champ(membre, "iu")},
                  {QStringLiteral("date_operation"), date},
                  {QStringLiteral("mise"), *mise},
                  {QStringLiteral("devise"), feuille->devise()},
                  {QStringLiteral("numero"), feuille->numero()},
                  {QStringLiteral("mois"), feuille->moisChoisi()},
                  {QStringLiteral("annee"), feuille->annee()}};
  try {
    EpargneCarteService& s = EpargneCarteService::instance();
    // The service returns the identifier of the new card, which is needed to ask for its balance
    // just below. The price is passed along with the card and goes on the receipt as its amount.
    const QString iu = co_await s.addCarte(carte, _deviseCarte, _nomComplet(membre), *montant);
    if (!self) co_return;
    if (feuille) feuille->close();
    message(QStringLiteral("Carte créée."), Genre::Succes);
    const Row solde = co_await s.getSolde(iu);
    if (!self) co_return;
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("ImprimerCarteEpargne"),
                donneesRecu(QStringLiteral("carte"), QStringLiteral("Achat de carte"), membre, carte, date,
                            *montant, carnetEpargne::nombre(solde.value(QStringLiteral("solde"))), 0,
                            _nomUser, moment));
  } catch (const std::exception& e) {
    if (!self) co_return;
    if (feuille) feuille->setOccupe(false);
    message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
  }
}

// Gathers what the operation sheet needs (totals, boxes already used, rights) before opening it.
// Nothing is shown if one of the two reads fails.
QCoro::Task<> MembresEpargneCarteScreen::_showOperation(Row membre, Row carte) {
  QPointer<MembresEpargneCarteScreen> self(this);
  const QString iuCarte = enTexte::champ(carte, "iu");
  Row totaux;
  // Sums the boxes of the "depot" rows: deposits of 5 and 3 boxes beside a row of another kind
  // give 8.
  int casesUtilisees = 0;
  try {
    EpargneCarteService& s = EpargneCarteService::instance();
    totaux = co_await s.getSolde(iuCarte);
    const Rows operations = co_await s.getOperationsCarte(iuCarte);
    // The fee row's box is not counted.
    for (const Row& op : operations)
      if (enTexte::champ(op, "operation") == QLatin1String("depot"))
        casesUtilisees += int(carnetEpargne::nombre(op.value(QStringLiteral("nombre_case"))));
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
    co_return;
  }
  if (!self) co_return;
  // The menu entry is hidden without these rights, but a tap on the member's card also leads here,
  // so they are tested again. With one right the sheet is told which operation it may offer.
  const bool depot = EpargnePermissions::peutDeposer(), retrait = EpargnePermissions::peutRetirer();
  if (!depot && !retrait) {
    message(QStringLiteral("Vous n’êtes autorisé ni au dépôt ni au retrait."), Genre::Refus);
    co_return;
  }
  auto* f = new FeuilleOperationCarte(this, membre, carte, totaux, casesUtilisees, depot, retrait);
  QPointer<FeuilleOperationCarte> feuille(f);
  connect(f, &FeuilleOperationCarte::enregistrer, this, [this, feuille] {
    lancerTache(_enregistrerOperation(feuille), QStringLiteral("Opération carte"));
  });
  feuilleSaisie::ouvrir(f, membresEpargneCarteScreen::hauteurFeuille(f));
  // The cursor goes to the number of boxes only when the sheet opens in deposit mode.
  if (auto* champ = f->findChild<QLineEdit*>(QStringLiteral("champCases")); champ && f->modeDepot())
    champ->setFocus();
}

// Records a deposit or a payout, depending on the mode of the sheet. Both branches freeze the
// sheet during the write, close it on success, push a receipt, and free it again on failure so
// that the agent can retry.
QCoro::Task<> MembresEpargneCarteScreen::_enregistrerOperation(QPointer<FeuilleOperationCarte> feuille) {
  QPointer<MembresEpargneCarteScreen> self(this);
  if (!feuille || feuille->occupe()) co_return;
  const QString date = horloge::maintenant().toString(formatsDate::kJourStocke);
  // Everything the receipt needs is copied before the first wait, as the sheet may be closed and
  // deleted before the receipt is built.
  const Row membre = feuille->membre(), carte = feuille->carte();
  const QString iuCarte = enTexte::champ(carte, "iu"), iuMembre = enTexte::champ(membre, "iu");
  const QString devise = feuille->devise(), nom = _nomComplet(membre);
  const double mise = feuille->mise();
  EpargneCarteService& s = EpargneCarteService::instance();
  if (feuille->modeDepot()) {
    const std::optional<int> saisies = feuille->casesSaisies();
    // An unreadable entry gives no value at all, and zero or a negative number is refused in the
    // same way.
    if (!saisies || *saisies <= 0) {
      message(QStringLiteral("Nombre de cases invalide."), Genre::Refus);
      co_return;
    }
    const int cases = *saisies;
    feuille->setOccupe(true);
    try {
      co_await s.addDepot(date, devise, iuCarte, iuMembre, nom, mise, cases);
      if (!self) co_return;
      if (feuille) feuille->close();
      message(QStringLiteral("Dépôt enregistré."), Genre::Succes);
      // The balance is read again after the write, so the receipt shows the service's figure and
      // not one worked out here. The amount is boxes times daily amount: 3 boxes at 500 print
      // 1500.
      const Row solde = co_await s.getSolde(iuCarte);
      if (!self) co_return;
      _printRecu(QStringLiteral("depot"), QStringLiteral("Dépôt"), membre, carte, date, cases * mise,
                 carnetEpargne::nombre(solde.value(QStringLiteral("solde"))), cases);
    } catch (const plafonds::Depasse& d) {
      // The card's boxes as the firm holds them, this device's rows or the server's answer.
      if (!self) co_return;
      // Reaching a ceiling is a refusal and not a failure: the message comes from the exception
      // itself, in orange without "Erreur : ", and the sheet is freed so that a smaller number can
      // be entered.
      if (feuille) feuille->setOccupe(false);
      message(d.message(), Genre::Refus);
    } catch (const std::exception& e) {
      if (!self) co_return;
      if (feuille) feuille->setOccupe(false);
      message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
    }
    co_return;
  }
  // The balance read when the sheet opened is what is paid out.
  const double solde = feuille->solde();
  // The test is made on the amount in centimes and not on the raw double. A zero or negative
  // balance stops here, before the question is asked.
  if (montants::centimes(solde) <= 0) {
    message(QStringLiteral("Aucun solde à retirer."), Genre::Refus);
    co_return;
  }
  // Set before the question, so that a second click while it is open stops at the busy test at the
  // top.
  feuille->setOccupe(true);
  // Paying out closes the card: nothing leaves the till on a single tap.
  const bool oui = co_await questionConfirmation::demander(
      feuille, QStringLiteral("confirmationRetrait"), QStringLiteral("Retrait"),
      QStringLiteral("Payer ") + montants::formatMontant(solde, devise) + QStringLiteral(" à ") + nom +
          QStringLiteral(" et clôturer la carte n° ") + enTexte::champ(carte, "numero") +
          QStringLiteral(" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Retirer et clôturer"));
  // The order of the tests matters: without the screen nothing may be touched, a "no" frees the
  // sheet for another try, and a sheet that vanished during the question cancels the payout even
  // after a "yes".
  if (!self) co_return;
  if (!oui) {
    if (feuille) feuille->setOccupe(false);
    co_return;
  }
  if (!feuille) co_return;
  try {
    co_await s.addRetrait(date, devise, iuCarte, iuMembre, nom, mise, solde);
    if (!self) co_return;
    if (feuille) feuille->close();
    message(QStringLiteral("Retrait enregistré."), Genre::Succes);
    // The payout takes the whole balance, so the receipt carries a balance of 0 without another
    // read, and 0 boxes, as boxes belong to deposits.
    _printRecu(QStringLiteral("retrait"), QStringLiteral("Retrait"), membre, carte, date, solde, 0, 0);
  } catch (const std::exception& e) {
    if (!self) co_return;
    if (feuille) feuille->setOccupe(false);
    message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
  }
}

QVariantMap MembresEpargneCarteScreen::donneesRecu(const QString& type, const QString& titre,
                                                   const Row& membre, const Row& carte, const QString& date,
                                                   double montant, double solde, int cases,
                                                   const QString& user, const QDateTime& moment) {
  // Builds the map handed to the receipt page; its keys are the contract between the two. The card
  // may be a stored row or the one just assembled in _enregistrerCarte, so both must carry
  // "numero", "devise", "mois", "annee" and "mise". The receipt's "iu" is the given moment written
  // as a timestamp, not the identifier of the card.
  return {{QStringLiteral("type"), type},
          {QStringLiteral("titre"), titre},
          {QStringLiteral("membre"), _nomComplet(membre)},
          {QStringLiteral("telephone"), enTexte::champ(membre, "telephone")},
          {QStringLiteral("numero"), enTexte::champ(carte, "numero")},
          {QStringLiteral("devise"), enTexte::champ(carte, "devise")},
          {QStringLiteral("mois"), enTexte::champ(carte, "mois")},
          {QStringLiteral("annee"), enTexte::champ(carte, "annee")},
          {QStringLiteral("mise"), carnetEpargne::nombre(carte.value(QStringLiteral("mise")))},
          {QStringLiteral("date_operation"), date},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("nombre_case"), cases},
          {QStringLiteral("solde"), solde},
          {QStringLiteral("user"), user},
          {QStringLiteral("iu"), moment.toString(formatsDate::kHorodatage)}};
}

// Opens the receipt of a deposit or a payout. Without a Navigateur around the screen no page is
// opened, and the recorded operation is unaffected. A card sale pushes its receipt itself, because
// its number must come from the moment already used for the sale.
void MembresEpargneCarteScreen::_printRecu(const QString& type, const QString& titre, const Row& membre,
                                           const Row& carte, const QString& date, double montant,
                                           double solde, int cases) {
  // The receipt number is the moment the receipt is built.
  if (auto* nav = Navigateur::de(this))
    nav->push(QStringLiteral("ImprimerCarteEpargne"),
              donneesRecu(type, titre, membre, carte, date, montant, solde, cases, _nomUser,
                          horloge::maintenant()));
}

// Produces the passbook of a card: reads its operations under the waiting dialog, builds the
// document, then offers it.
QCoro::Task<> MembresEpargneCarteScreen::_genCarnet(Row membre, Row carte) {
  QPointer<MembresEpargneCarteScreen> self(this);
  _showLoader();
  try {
    const Rows operations =
        co_await EpargneCarteService::instance().getOperationsCarte(enTexte::champ(carte, "iu"));
    if (!self) co_return;
    std::shared_ptr<DocumentPdf> doc =
        carnetEpargne::documentCarnet(contextePdf(), membre, carte, operations);
    // The waiting dialog must go before the choices are shown, since it is modal and would keep
    // the user from reaching them.
    _closeLoader();
    co_await _showPdfOptions(std::move(doc), carnetEpargne::nomCarnet(carte));
  } catch (const std::exception& e) {
    if (!self) co_return;
    _closeLoader();
    message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
  }
}

// Common end of the passbooks and reports: renders the document, writes a working copy and offers
// what to do with it. The document is shared by pointer and kept alive by the parameter.
QCoro::Task<> MembresEpargneCarteScreen::_showPdfOptions(std::shared_ptr<DocumentPdf> document,
                                                         QString baseName) {
  QPointer<MembresEpargneCarteScreen> self(this);
  const QByteArray pdf = document->produire();
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, baseName);
  // An empty path means the copy was not written. The exception passes through the co_await to the
  // calling method, whose catch block shows it as an error; a new caller needs such a block too.
  if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("Le fichier PDF n'a pas pu être écrit."));
  if (!self) co_return;
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, baseName);
}

// ---- history, reports and archived cards --------------------------------------------------------------

QMenu* MembresEpargneCarteScreen::menuPlus() {
  // Holds an entry for each of the two rights the agent has. _fetch hides the button when neither
  // is given, which keeps an empty menu from being opened.
  auto* m = new QMenu(this);
  m->setObjectName(QStringLiteral("menuPlusOuvert"));
  if (EpargnePermissions::a(QStringLiteral("ec_historique")))
    connect(m->addAction(QStringLiteral("Historique des opérations")), &QAction::triggered, this,
            [this] { _showHistorique(); });
  if (EpargnePermissions::a(QStringLiteral("ec_archives")))
    connect(m->addAction(QStringLiteral("Cartes archivées")), &QAction::triggered, this,
            [this] { _showCartesArchivees(); });
  return m;
}

// The sheet receives _autorise as a function, so it can test further rights itself while the
// refusal is shown by this screen. Its errors and successes come back as signals for the same
// reason.
FeuilleHistoriqueEpargne* MembresEpargneCarteScreen::_showHistorique() {
  if (!_autorise(QStringLiteral("ec_historique"), QStringLiteral("consulter l'historique"))) return nullptr;
  auto* f = new FeuilleHistoriqueEpargne(
      this, [this](const QString& cle, const QString& action) { return _autorise(cle, action); });
  connect(f, &FeuilleHistoriqueEpargne::erreur, this,
          [this](const QString& t) { message(t, Genre::Erreur); });
  connect(f, &FeuilleHistoriqueEpargne::succes, this,
          [this](const QString& t) { message(t, Genre::Succes); });
  feuilleSaisie::ouvrir(f, int(window()->height() * 0.85));
  return f;
}

// Lists the reports. An entry stores a function that starts its coroutine, so nothing is read
// until the entry is clicked.
QDialog* MembresEpargneCarteScreen::_showRapportsMenu() {
  if (!_autorise(QStringLiteral("ec_rapports"), QStringLiteral("consulter les rapports"))) return nullptr;
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col = feuilleSaisie::charpente(d, QStringLiteral("menuRapports"), QStringLiteral("Rapports"));
  const auto entree = [&](const char* nom, const QString& texte, std::function<QCoro::Task<>()> rapport) {
    auto* b = bouton::simple(texte, col->parentWidget(), "lien", QString::fromLatin1(nom));
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 4px;"));
    col->addWidget(b);
    connect(b, &QPushButton::clicked, this, [d, rapport] {
      // The menu goes first: the period and the actions show over the screen.
      d->close();
      lancerTache(rapport(), QStringLiteral("Rapport épargne"));
    });
  };
  entree("rapportDepots", QStringLiteral("🐷   Rapport de dépôts"),
         [this] { return _rapportOperations(QStringLiteral("depot"), QStringLiteral("Rapport de dépôts")); });
  entree("rapportRetraits", QStringLiteral("💵   Rapport de retraits"), [this] {
    return _rapportOperations(QStringLiteral("retrait"), QStringLiteral("Rapport de retraits"));
  });
  entree("rapportSituation", QStringLiteral("📊   Situation globale (par devise)"),
         [this] { return _rapportSituation(); });
  entree("rapportProfit", QStringLiteral("📈   Rapport de profit"), [this] { return _rapportProfit(); });
  // The report by agent needs both the admin role and the right to see all operations; one without
  // the other leaves the entry out.
  if (_isAdmin() && EpargnePermissions::a(QStringLiteral("ec_voir_toutes_operations")))
    entree("rapportAgent", QStringLiteral("🪪   Rapport par agent"), [this] { return _rapportAgent(); });
  col->addStretch();
  feuilleSaisie::ouvrir(d, membresEpargneCarteScreen::hauteurFeuille(d));
  return d;
}

// Single path for the four reports: period, waiting dialog, reading, document, then the PDF
// choices. operation and titre serve only the operations report, and agent only the report by
// agent; the others receive empty texts.
QCoro::Task<> MembresEpargneCarteScreen::_produireRapport(Rapport genre, QString operation, QString titre,
                                                          QString agent) {
  QPointer<MembresEpargneCarteScreen> self(this);
  // The period is asked before the waiting dialog appears, because that dialog is modal and would
  // block the choice.
  const auto periode = co_await _pickPeriode();
  if (!self || !periode) co_return;
  const QString du = periode->first.toString(formatsDate::kJourStocke);
  const QString au = periode->second.toString(formatsDate::kJourStocke);
  _showLoader();
  try {
    EpargneCarteService& s = EpargneCarteService::instance();
    std::shared_ptr<DocumentPdf> doc;
    QString base;
    switch (genre) {
      case Rapport::Operations: {
        // Limited to one kind of operation, "depot" or "retrait". The situation and profit reports
        // below pass no kind.
        const Rows lignes = co_await s.getOperationsPeriode(du, au, operation);
        if (!self) co_return;
        doc =
            rapportsEpargne::documentOperations(contextePdf(), titre, du, au, lignes, horloge::maintenant());
        // The base name follows the operation; a value other than "depot" is named as withdrawals,
        // so a third kind would need its own case.
        base = operation == QLatin1String("depot") ? QStringLiteral("depots") : QStringLiteral("retraits");
        break;
      }
      case Rapport::Situation: {
        const Rows lignes = co_await s.getOperationsPeriode(du, au);
        if (!self) co_return;
        doc = rapportsEpargne::documentSituation(contextePdf(), du, au, lignes, horloge::maintenant());
        base = QStringLiteral("situation_globale");
        break;
      }
      case Rapport::Profit: {
        const Rows lignes = co_await s.getOperationsPeriode(du, au);
        // Profit needs a second read, the expenses of the same period. The screen is tested after
        // both reads, as no member is touched between them.
        const Rows depenses = co_await s.getDepensesPeriode(du, au);
        if (!self) co_return;
        doc = rapportsEpargne::documentProfit(contextePdf(), du, au, lignes, depenses, horloge::maintenant());
        base = QStringLiteral("profit");
        break;
      }
      case Rapport::Agent: {
        // The empty text stands in the place of the operation, so that the agent can be given as
        // the fourth argument.
        const Rows lignes = co_await s.getOperationsPeriode(du, au, QString(), agent);
        if (!self) co_return;
        doc = rapportsEpargne::documentAgent(contextePdf(), agent, du, au, lignes, horloge::maintenant());
        base = QStringLiteral("rapport_agent");
        break;
      }
    }
    _closeLoader();
    co_await _showPdfOptions(std::move(doc), base);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _closeLoader();
    message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
  }
}

// Passes the task on without being a coroutine itself. _produireRapport takes its texts by value,
// so they live in its own frame after this call returns.
QCoro::Task<> MembresEpargneCarteScreen::_rapportOperations(QString operation, QString title) {
  return _produireRapport(Rapport::Operations, operation, title, {});
}

QCoro::Task<> MembresEpargneCarteScreen::_rapportSituation() {
  return _produireRapport(Rapport::Situation, {}, {}, {});
}

QCoro::Task<> MembresEpargneCarteScreen::_rapportProfit() {
  return _produireRapport(Rapport::Profit, {}, {}, {});
}

// Returns the chosen agent, or nothing when there is nobody to offer, the dialog is cancelled or
// the screen is gone. A failed read leaves the list empty and so ends with the same message as an
// empty one.
QCoro::Task<std::optional<QString>> MembresEpargneCarteScreen::_choisirAgent() {
  QPointer<MembresEpargneCarteScreen> self(this);
  QStringList users;
  try {
    users = co_await EpargneCarteService::instance().getUsers();
  } catch (const std::exception&) {
    // A failed read offers nobody.
  }
  if (!self) co_return std::nullopt;
  if (users.isEmpty()) {
    message(QStringLiteral("Aucune opération à attribuer."), Genre::Refus);
    co_return std::nullopt;
  }
  QVBoxLayout* l = nullptr;
  QDialog* d = dialogueEpargne::creer(this, QStringLiteral("dialogueChoixAgent"),
                                      QStringLiteral("Choisir un agent"), &l);
  // Shared between the button handlers and this coroutine, so the choice can still be read after
  // the dialog has closed. It is filled just before accept(), hence an accepted dialog by way of
  // an agent's button carries a name.
  auto choisi = std::make_shared<QString>();
  for (const QString& u : users) {
    auto* b = bouton::simple(u, d, "lien", QStringLiteral("agent"));
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 10px 4px;"));
    connect(b, &QPushButton::clicked, d, [d, choisi, u] {
      *choisi = u;
      d->accept();
    });
    l->addWidget(b);
  }
  const int r = co_await dialogueDate::attendre(d);
  if (!self || r != QDialog::Accepted) co_return std::nullopt;
  co_return *choisi;
}

// Two questions in a row: the agent here, then the period in _produireRapport. Giving up on the
// first skips the second.
QCoro::Task<> MembresEpargneCarteScreen::_rapportAgent() {
  QPointer<MembresEpargneCarteScreen> self(this);
  const std::optional<QString> agent = co_await _choisirAgent();
  if (!self || !agent) co_return;
  co_await _produireRapport(Rapport::Agent, {}, {}, *agent);
}

// Opens the archive sheet if the right is given, otherwise returns null. The sheet reports what
// the user picks, and this screen opens the transactions or builds the PDF.
FeuilleCartesArchivees* MembresEpargneCarteScreen::_showCartesArchivees() {
  if (!_autorise(QStringLiteral("ec_archives"), QStringLiteral("consulter les cartes archivées")))
    return nullptr;
  auto* f = new FeuilleCartesArchivees(this);
  connect(f, &FeuilleCartesArchivees::erreur, this, [this](const QString& t) { message(t, Genre::Erreur); });
  connect(f, &FeuilleCartesArchivees::ouvrirCarte, this,
          [this](const Row& carte) { _showTransactionsCarteArchivee(carte); });
  connect(f, &FeuilleCartesArchivees::genererPdf, this, [this](const Row& carte) {
    lancerTache(_genCarnetArchive(carte), QStringLiteral("Carte archivée"));
  });
  feuilleSaisie::ouvrir(f, int(window()->height() * 0.85));
  return f;
}

// Shows the transactions of one archived card over the archive sheet, at 80 % of the window's
// height against 85 % for the sheet below. Its PDF request leads to the same method as the one
// from the list.
FeuilleTransactionsArchivee* MembresEpargneCarteScreen::_showTransactionsCarteArchivee(const Row& card) {
  auto* f = new FeuilleTransactionsArchivee(this, card);
  connect(f, &FeuilleTransactionsArchivee::genererPdf, this, [this](const Row& carte) {
    lancerTache(_genCarnetArchive(carte), QStringLiteral("Carte archivée"));
  });
  feuilleSaisie::ouvrir(f, int(window()->height() * 0.8));
  return f;
}

// Counterpart of _genCarnet for an archived card. It works from the card's row alone, with no
// member row, and uses the document and file name of the archives.
QCoro::Task<> MembresEpargneCarteScreen::_genCarnetArchive(Row card) {
  QPointer<MembresEpargneCarteScreen> self(this);
  _showLoader();
  try {
    const Rows operations =
        co_await EpargneCarteService::instance().getOperationsCarte(enTexte::champ(card, "iu"));
    if (!self) co_return;
    std::shared_ptr<DocumentPdf> doc =
        archivesEpargne::documentCarnetArchive(contextePdf(), card, operations);
    _closeLoader();
    co_await _showPdfOptions(std::move(doc), archivesEpargne::nomCarnetArchive(card));
  } catch (const std::exception& e) {
    if (!self) co_return;
    _closeLoader();
    message(QStringLiteral("Erreur : ") + texteErreur(e), Genre::Erreur);
  }
}
