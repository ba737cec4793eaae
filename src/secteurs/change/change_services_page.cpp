/*
 * Shows the firm's currency pairs as cards, lets them be added, changed and deleted, and carries
 * an exchange from a tapped card to its receipt. Loaded pairs go into _paires, _filterServices()
 * narrows them to _affichees, and _dessiner() rebuilds the cards from that list. An exchange goes
 * from the amount sheet to the customer dialog and then to the save; the sheet and the save both
 * read the pair from _paireChoisie, which is set before the sheet opens. Network and database work
 * runs in coroutines that hold a QPointer to the page and test it before touching the page again,
 * since it may be closed during a wait.
 */
#include "secteurs/change/change_services_page.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "depenses/feuille_saisie.h"
#include "impression/rapport_genere.h"
#include "secteurs/change/change_reglages.h"
#include "secteurs/change/historique_operations_change.h"
#include "secteurs/change/rapport_operations_change.h"
#include "secteurs/change/services_change.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace changeServicesPage {
namespace {
const QColor kBleuEdition{0x15, 0x65, 0xC0};

// Reads as received → handed back, for instance "USD → FC".
QString devises(const QVariantMap& p) {
  return p.value(QStringLiteral("provenance")).toString() + QStringLiteral(" → ") +
         p.value(QStringLiteral("restituer")).toString();
}
}  // namespace
}  // namespace changeServicesPage

namespace {
// What is typed stays as typed: a letter is refused by name on saving, never dropped in silence.
void clavierDecimalServicesChange(QLineEdit* c) { c->setInputMethodHints(Qt::ImhFormattedNumbersOnly); }
}  // namespace

namespace changeServicesPage {
namespace {
// Each entry shows the first text of its pair and keeps the second as data. A value that is not in
// the list makes findData() give -1, which selects nothing and shows the placeholder; saisie()
// then reads an empty string for that choice.
QComboBox* choix(QVBoxLayout* col, QWidget* parent, const char* nom, const QString& libelle,
                 const QList<std::pair<QString, QString>>& choix, const QString& valeur) {
  col->addWidget(libelle::simple(libelle, parent));
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAccessibleName(libelle);
  c->setPlaceholderText(QStringLiteral("Choisir"));
  for (const auto& [texte, donnee] : choix) c->addItem(texte, donnee);
  c->setCurrentIndex(c->findData(valeur));
  col->addWidget(c);
  return c;
}

// Finds the widgets by object name, so a name changed in ouvrirFormulaire() has to change here
// too. The rates are kept as typed, because refusSaisie() and avisTaux() judge them before
// anything is saved.
ServicesChange::SaisiePaire saisie(const QDialog* feuille) {
  const auto donnee = [&](const char* nom) {
    return feuille->findChild<QComboBox*>(QString::fromLatin1(nom))->currentData().toString();
  };
  const auto texte = [&](const char* nom) {
    return feuille->findChild<QLineEdit*>(QString::fromLatin1(nom))->text();
  };
  ServicesChange::SaisiePaire s;
  s.id = feuille->property("idPaire").toLongLong();
  s.provenance = donnee("provenance");
  s.restituer = donnee("restituer");
  s.operation = donnee("operation");
  s.typeTaux = donnee("typeTaux");
  s.tauxAchat = texte("tauxAchat");
  s.tauxVente = texte("tauxVente");
  return s;
}

// A card that opens the operation when tapped anywhere but on its menu.
class Carte : public QFrame {
 public:
  Carte(QWidget* parent, std::function<void()> clic) : QFrame(parent), _clic(std::move(clic)) {
    setProperty("role", "carte");
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Acts on release, and only inside the card, so a press that is dragged off it can be abandoned.
  // The menu button takes its own clicks, which therefore do not open the operation.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _clic();
  }

 private:
  std::function<void()> _clic;
};
// The sheet's foot: Cancel closes it; the main button is given back to be wired.
QPushButton* piedFeuille(QDialog* d, QVBoxLayout* col, const QString& texteValider) {
  QWidget* contenu = col->parentWidget();
  auto* boutons = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("ANNULER"), contenu, {}, QStringLiteral("annuler"));
  auto* valider = bouton::simple(texteValider, contenu, "primaire", QStringLiteral("valider"));
  for (auto* b : {annuler, valider}) b->setMinimumHeight(44);
  boutons->addWidget(annuler, 1);
  boutons->addWidget(valider, 1);
  col->addSpacing(8);
  col->addLayout(boutons);
  col->addStretch();
  // Closing is enough to free the sheet: the methods that build one set WA_DeleteOnClose on it.
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::close);
  return valider;
}
// A small dialog's foot, at its right: Cancel closes it; the main button is given back to be wired.
QPushButton* piedDialogue(QDialog* d, QVBoxLayout* col, const QString& texteValider, const QString& suffixe) {
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  // The suffix gives names such as annulerClient and validerClient, distinct from the plain names
  // of a sheet's foot. The customer dialog opens while the operation sheet still has its own
  // `valider`.
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, {}, QStringLiteral("annuler") + suffixe);
  auto* valider = bouton::simple(texteValider, d, "primaire", QStringLiteral("valider") + suffixe);
  boutons->addWidget(annuler);
  boutons->addWidget(valider);
  col->addSpacing(6);
  col->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::close);
  return valider;
}
}  // namespace
}  // namespace changeServicesPage

ChangeServicesPage::ChangeServicesPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ChangeServicesPage"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QFrame* barre = barreTitre(this, QStringLiteral("Services de change"), &droite);
  racine->addWidget(barre);
  // The page took the home's place: going back brings a new home.
  auto* retour = barre->findChild<QToolButton*>(QStringLiteral("retour"));
  // Removes the button's existing links to this page before adding the new one, so one tap does
  // not run two navigations.
  disconnect(retour, &QToolButton::clicked, this, nullptr);
  connect(retour, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("DashboardMobileMoney"));
  });
  auto* menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Plus d'options"), barre,
                             QStringLiteral("menuServices"), "icone");
  menu->setAccessibleName(QStringLiteral("Plus d'options"));
  droite->addWidget(menu);
  connect(menu, &QToolButton::clicked, this, [this] { _ouvrirMenu(); });

  auto* corps = disposition::colonne(nullptr, {16, 12, 16, 12}, 10);
  racine->addLayout(corps, 1);
  _champRecherche =
      saisie::champ(this, QStringLiteral("recherche"), QStringLiteral("Rechercher par devise..."));
  _champRecherche->setAccessibleName(QStringLiteral("Rechercher par devise"));
  _champRecherche->setClearButtonEnabled(true);
  corps->addWidget(_champRecherche);

  // _dessiner() picks the pages by number, so the order in which they are added matters: 0 is the
  // spinner, 1 the empty message, 2 the list.
  _pile = new QStackedWidget(this);
  corps->addWidget(_pile, 1);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  auto* anneau = new Anneau(36, attente);
  anneau->setObjectName(QStringLiteral("chargement"));
  la->addWidget(anneau, 0, Qt::AlignHCenter);
  la->addStretch();
  _pile->addWidget(attente);

  auto* videPage = new QWidget(_pile);
  auto* lv = new QVBoxLayout(videPage);
  lv->addStretch();
  auto* icone = libelle::simple(QStringLiteral("💱"), videPage);
  icone->setStyleSheet(QStringLiteral("font-size: 64px;"));
  icone->setAlignment(Qt::AlignHCenter);
  lv->addWidget(icone);
  _vide = libelle::simple(QString(), videPage, "discret");
  _vide->setObjectName(QStringLiteral("vide"));
  _vide->setAlignment(Qt::AlignHCenter);
  lv->addWidget(_vide);
  lv->addStretch();
  _pile->addWidget(videPage);

  auto* defile = defilement::zone(_pile);
  auto* fond = surface::fond(defile, "transparent");
  defile->setWidget(fond);
  // The bottom margin of 72 lets the last card scroll clear of the floating add button, which is
  // at least 48 high and sits 20 above the page's edge.
  _liste = disposition::colonne(fond, {0, 0, 0, 72}, 8);
  _pile->addWidget(defile);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { ouvrirFormulaire(); });

  _minuterie = new Minuterie(this);
  connect(_champRecherche, &QLineEdit::textChanged, this, [this] { _minuterie->demarrer(400); });
  // The search text is copied into _recherche only here, so redraws made while the user is still
  // typing keep using the previous search.
  connect(_minuterie, &Minuterie::ecoulee, this, [this] {
    _recherche = _champRecherche->text();
    _filterServices();
  });

  const PreferencesStore& p = PreferencesStore::instance();
  // The mode and the role are read once, when the page is built, and nothing below refreshes them.
  // The first load must come after this, as it chooses between server and local tables by
  // _enLigne.
  _enLigne = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  _role = p.texte(QStringLiteral("role"));
  // Draws at once, so it has to follow the creation of _pile, _liste and _vide.
  _setChargement(true);
  clavier::retour(this);
  lancerTache(_loadData(), QStringLiteral("Services de change"));
  // This reload does not raise _chargement, so the cards stay on screen until the new pairs
  // arrive.
  suiviReception::suivre(this, {QStringLiteral("devises"), QStringLiteral("produits_change")},
                         [this] { return _loadData(); });
}

void ChangeServicesPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The button is in no layout and is placed by hand at each resize. On a page of 800 by 600 with
  // a button of 120 by 48, it lands at 660, 532. raise() keeps it above the list.
  const QSize s = _ajouter->sizeHint().expandedTo(QSize(120, 48));
  _ajouter->setGeometry(width() - s.width() - 20, height() - s.height() - 20, s.width(), s.height());
  _ajouter->raise();
}

void ChangeServicesPage::message(const QString& texte, const QColor& fond) {
  BarreMessage::montrer(this, texte, 4000, fond);
}

void ChangeServicesPage::_setChargement(bool oui) {
  _chargement = oui;
  _dessiner();
}

QCoro::Task<> ChangeServicesPage::_loadData() {
  QPointer<ChangeServicesPage> self(this);
  if (!_enLigne) {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
  }
  // A failure to read the currencies is logged inside this call and goes no further, so the pairs
  // still load; only the choices offered by the form suffer.
  co_await _loadDevises();
  if (!self) co_return;
  co_await _loadServices();
}

QCoro::Task<> ChangeServicesPage::_loadDevises() {
  QPointer<ChangeServicesPage> self(this);
  try {
    const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
    if (_enLigne) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("list")},
                                    {QStringLiteral("idm"), idm}};
      const QJsonObject r = co_await ServicesChange::poster(ChangeReglages::kCheminDevises, champs);
      if (!self) co_return;
      // Filled apart and assigned once complete: if the read fails halfway, the form keeps the
      // currencies of the previous load.
      QStringList codes;
      for (const QJsonValue& v : serveur::data(r).toArray())
        codes << serveur::texte(v.toObject().value(QStringLiteral("devise")));
      _devises = codes;
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      QStringList codes;
      const QVariantList args{idm};
      for (const Row& r :
           db->rawQuery(QStringLiteral("SELECT devise FROM devises WHERE status = '0' AND idm = ? "
                                       "ORDER BY devise ASC"),
                        args))
        codes << r.value(QStringLiteral("devise")).toString();
      _devises = codes;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement devises: ") + texteErreur(e);
  }
}

QCoro::Task<> ChangeServicesPage::_loadServices() {
  QPointer<ChangeServicesPage> self(this);
  // Numbers each load so that only the newest one counts. If load 2 starts while load 1 is
  // waiting, load 1 comes back with 1 against a _demande of 2 and leaves without touching the
  // pairs, the spinner or the message bar.
  const int demande = ++_demande;
  try {
    QList<QVariantMap> paires = co_await ServicesChange::chargerPaires(_enLigne);
    if (!self || demande != _demande) co_return;
    _paires = paires;
    // Comes before the spinner is lifted: while _chargement is true this only refreshes
    // _affichees, and the next line draws the cards. The other way round, the old list would be
    // drawn first.
    _filterServices();
    _setChargement(false);
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return;
    qWarning().noquote() << QStringLiteral("Erreur chargement services: ") + texteErreur(e);
    _setChargement(false);
    message(QStringLiteral("Erreur de chargement: ") + texteErreur(e), theme::kRougeErreur);
  }
}

void ChangeServicesPage::_filterServices() {
  // Both sides are lowered, and either currency may match: "us" keeps USD → FC as well as FC →
  // USD. An empty search keeps every pair.
  const QString cle = _recherche.toLower();
  _affichees.clear();
  for (const QVariantMap& p : _paires)
    if (cle.isEmpty() || p.value(QStringLiteral("provenance")).toString().toLower().contains(cle) ||
        p.value(QStringLiteral("restituer")).toString().toLower().contains(cle))
      _affichees << p;
  _dessiner();
}

void ChangeServicesPage::_dessiner() {
  // takeAt() hands the layout item over, so it is deleted here. The widget goes through
  // deleteLater() because a card may still be handling an event when the list is rebuilt. The
  // closing stretch has no widget and is removed the same way.
  while (QLayoutItem* it = _liste->takeAt(0)) {
    if (it->widget()) it->widget()->deleteLater();
    delete it;
  }
  // Tested before the empty case; otherwise the first load would announce that there is no service
  // while the answer is still awaited.
  if (_chargement) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_affichees.isEmpty()) {
    // The text depends on the search, not on _paires: an empty result with a search typed reads as
    // no match, without one as no service at all.
    _vide->setText(_recherche.isEmpty() ? QStringLiteral("Aucun service de change")
                                        : QStringLiteral("Aucun résultat"));
    _pile->setCurrentIndex(1);
    return;
  }
  QWidget* fond = _liste->parentWidget();
  for (const QVariantMap& p : std::as_const(_affichees)) {
    // The pair is captured by value, so the card keeps its own data when _affichees is cleared and
    // refilled.
    auto* carte = new changeServicesPage::Carte(fond, [this, p] { ouvrirOperation(p); });
    carte->setObjectName(QStringLiteral("paire_") + p.value(QStringLiteral("id")).toString());
    auto* lc = disposition::ligne(carte, {16, 10, 8, 10});
    auto* textes = new QVBoxLayout;
    auto* titre = libelle::simple(changeServicesPage::devises(p), carte);
    titre->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    textes->addWidget(titre);
    textes->addWidget(libelle::simple(
        QStringLiteral("Achat: ") + montants::formatSimple(p.value(QStringLiteral("taux_achat")).toDouble()) +
            QStringLiteral(" / Vente: ") +
            montants::formatSimple(p.value(QStringLiteral("taux_vente")).toDouble()),
        carte, "discret"));
    lc->addLayout(textes, 1);
    auto* actions = new QToolButton(carte);
    actions->setObjectName(QStringLiteral("actionsPaire"));
    actions->setText(QStringLiteral("⋮"));
    actions->setProperty("role", "icone");
    actions->setAccessibleName(QStringLiteral("Actions du service"));
    actions->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(actions);
    m->setObjectName(QStringLiteral("menuPaire"));
    connect(m->addAction(QStringLiteral("Modifier")), &QAction::triggered, this,
            [this, p] { ouvrirFormulaire(p); });
    const qint64 id = p.value(QStringLiteral("id")).toLongLong();
    connect(m->addAction(QStringLiteral("Supprimer")), &QAction::triggered, this,
            [this, id] { lancerTache(_deleteService(id), QStringLiteral("Services de change")); });
    actions->setMenu(m);
    lc->addWidget(actions, 0, Qt::AlignVCenter);
    _liste->addWidget(carte);
  }
  // Keeps a short list packed at the top instead of spreading the cards over the height.
  _liste->addStretch();
  _pile->setCurrentIndex(2);
}

void ChangeServicesPage::_ouvrirMenu() {
  QMenu m(this);
  m.setObjectName(QStringLiteral("menuOperations"));
  // The value travels as the action's data, so a label can be reworded without touching
  // ouvrirEntree().
  for (const auto& [texte, valeur] : entreesMenu(_enLigne)) m.addAction(texte)->setData(valeur);
  auto* bouton = findChild<QToolButton*>(QStringLiteral("menuServices"));
  // exec() waits for the choice and gives null when the menu is dismissed. The position is the
  // button's lower left corner, in screen coordinates.
  QAction* choisi = m.exec(bouton->mapToGlobal(QPoint(0, bouton->height())));
  if (choisi) ouvrirEntree(choisi->data().toString());
}

QList<std::pair<QString, QString>> ChangeServicesPage::entreesMenu(bool enLigne) {
  QList<std::pair<QString, QString>> e;
  // Online mode offers two entries instead of four. ouvrirEntree() tests the mode again before a
  // transfer, so the value "Importer" passed to it online does nothing.
  if (!enLigne)
    e << std::pair{QStringLiteral("Importer les Opérations"), QStringLiteral("Importer")}
      << std::pair{QStringLiteral("Exporter les Opérations"), QStringLiteral("Exporter")};
  e << std::pair{QStringLiteral("Historique des Opérations"), QStringLiteral("Historique")}
    << std::pair{QStringLiteral("Rapport des Opérations"), QStringLiteral("Rapport")};
  return e;
}

void ChangeServicesPage::ouvrirEntree(const QString& valeur) {
  if (valeur == QLatin1String("Historique")) {
    new HistoriqueOperationsChange(_enLigne, _role == QLatin1String("Admin"), this);
  } else if (valeur == QLatin1String("Rapport")) {
    _choisirDeuxDates(QStringLiteral("datesRapport"), QStringLiteral("Rapport des opérations de change"),
                      QStringLiteral("Générer"), QStringLiteral("Veuillez sélectionner les deux dates"),
                      [this](QDate d, QDate f) {
                        lancerTache(_generateChangeOperationsReport(d, f), QStringLiteral("Rapport change"));
                      });
  } else if (!_enLigne && (valeur == QLatin1String("Importer") || valeur == QLatin1String("Exporter"))) {
    // Both directions share one dialog and one task; this flag alone picks the texts here and the
    // call made in _transferer().
    const bool exporter = valeur == QLatin1String("Exporter");
    _choisirDeuxDates(
        QStringLiteral("datesTransfert"),
        exporter ? QStringLiteral("Exporter les opérations") : QStringLiteral("Importer les opérations"),
        exporter ? QStringLiteral("Exporter") : QStringLiteral("Importer"),
        QStringLiteral("Sélectionnez les deux dates"), [this, exporter](QDate d, QDate f) {
          lancerTache(_transferer(exporter, d, f), QStringLiteral("Transfert change"));
        });
  }
}

// Runs `suite` only once both dates are readable, after closing the dialog. Any refusal leaves the
// dialog open with what was typed.
void ChangeServicesPage::_choisirDeuxDates(const QString& nom, const QString& titre, const QString& bouton,
                                           const QString& refus, std::function<void(QDate, QDate)> suite) {
  auto* d = new QDialog(this);
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(400);
  auto* col = disposition::colonne(d, {22, 18, 22, 16}, 8);
  col->addWidget(libelle::simple(titre, d, "titre"));
  const auto champ = [&](const char* objet, const QString& libelle) {
    col->addWidget(libelle::simple(libelle, d));
    auto* ligne = new QHBoxLayout;
    auto* c = new QLineEdit(d);
    c->setObjectName(QString::fromLatin1(objet));
    c->setAccessibleName(libelle);
    // Typed or picked: the field reads what either gives.
    c->setPlaceholderText(QStringLiteral("aaaa-mm-jj"));
    auto* cal = new QToolButton(d);
    cal->setObjectName(QString::fromLatin1(objet) + QStringLiteral("Calendrier"));
    cal->setText(QStringLiteral("📅"));
    cal->setProperty("role", "icone");
    cal->setAccessibleName(QStringLiteral("Choisir la date"));
    ligne->addWidget(c, 1);
    ligne->addWidget(cal);
    col->addLayout(ligne);
    // The outer helper captures by reference and is used only during this method. This handler
    // runs later, so it takes its own copies of the pointers and the label.
    connect(cal, &QToolButton::clicked, d, [d, c, libelle] {
      // The coroutine captures nothing and receives everything as parameters: these are copied
      // into its frame, whereas captures would vanish with the temporary lambda at the first
      // suspension. The QPointers cover a dialog closed while the calendar is open.
      lancerTache(
          [](QPointer<QDialog> dialogue, QPointer<QLineEdit> champ, QString titre) -> QCoro::Task<> {
            // The calendar opens on the date already typed when it can be read, otherwise on
            // today.
            const QDate initiale =
                dialogueDate::lireSaisie(champ->text()).value_or(horloge::maintenant().date());
            const auto choisie = co_await dialogueDate::choisir(dialogue, titre, initiale, QDate(2020, 1, 1),
                                                                QDate(2100, 1, 1));
            if (choisie && champ) champ->setText(choisie->toString(formatsDate::kJourStocke));
          }(d, c, libelle),
          QStringLiteral("Date"));
    });
    return c;
  };
  QLineEdit* debut = champ("dateDebut", QStringLiteral("Date de début"));
  QLineEdit* fin = champ("dateFin", QStringLiteral("Date de fin"));
  QPushButton* valider = changeServicesPage::piedDialogue(d, col, bouton, QStringLiteral("Dates"));
  connect(valider, &QPushButton::clicked, this, [this, d, debut, fin, refus, suite] {
    // Blank fields are handled first, with the caller's own wording, so the message below always
    // has some text to quote.
    if (debut->text().trimmed().isEmpty() || fin->text().trimmed().isEmpty()) {
      message(refus, theme::kOrangeAvertissement);
      return;
    }
    const std::optional<QDate> a = dialogueDate::lireSaisie(debut->text());
    const std::optional<QDate> b = dialogueDate::lireSaisie(fin->text());
    if (!a || !b) {
      // When neither date can be read, the start date is named first; the end date gets its turn
      // at the next attempt.
      QLineEdit* faux = a ? fin : debut;
      message(QStringLiteral("« ") + faux->text().trimmed() +
                  QStringLiteral(" » n'est pas une date (aaaa-mm-jj ou jj/mm/aaaa)."),
              theme::kOrangeAvertissement);
      faux->setFocus();
      return;
    }
    // With WA_DeleteOnClose the deletion is deferred to the event loop, so `suite` and the two
    // dates are still valid on the next line. Closing first also leaves the page free for the
    // windows that `suite` may open.
    d->close();
    suite(*a, *b);
  });
  d->show();
}

QCoro::Task<> ChangeServicesPage::_generateChangeOperationsReport(QDate debut, QDate fin) {
  QPointer<ChangeServicesPage> self(this);
  try {
    const PreferencesStore& p = PreferencesStore::instance();
    // The values are given by position, so they must follow the order of the fields in Entete.
    rapportOperationsChange::Entete e{
        p.texte(QStringLiteral("entreprise")), preference::nomSuccursale(),
        p.texte(QStringLiteral("adresse")),    p.texte(QStringLiteral("telephone")),
        p.texte(QStringLiteral("nom")),        p.texte(QStringLiteral("role")) == QLatin1String("Admin")};
    const QList<QVariantMap> ops = co_await ServicesChange::chargerOperations(debut, fin, _enLigne);
    if (!self) co_return;
    if (ops.isEmpty()) {
      message(QStringLiteral("Aucune opération de change pour cette période."), theme::kOrangeAvertissement);
      co_return;
    }
    const QByteArray pdf = rapportOperationsChange::pdf(ops, e, debut, fin, horloge::maintenant());
    const QString chemin = rapportGenere::ecrireCopieTravail(pdf, QStringLiteral("rapport_change"));
    // An empty path means that the file was not written; throwing sends this case through the same
    // message as the other failures.
    if (chemin.isEmpty()) throw ErreurMeruva(QStringLiteral("fichier impossible à écrire"));
    _dernierRapport = chemin;
    rapportGenere::Options o;
    o.texte = QStringLiteral("Choisissez une action pour ce fichier");
    o.boutons = {rapportGenere::Partager, rapportGenere::Afficher};
    o.textePartage = QStringLiteral("Rapport des opérations de change");
    // Uses only its argument, nothing of the page, so it stays valid however long the proposal
    // lasts.
    o.copieAffichee = [](const QString& travail) {
      return rapportGenere::sauvegarder(travail, QStringLiteral("rapport_change"));
    };
    co_await rapportGenere::proposer(this, chemin, std::move(o));
  } catch (const std::exception& ex) {
    if (self) message(QStringLiteral("Erreur rapport : ") + texteErreur(ex), theme::kRougeErreur);
  }
}

QCoro::Task<> ChangeServicesPage::_transferer(bool exporter, QDate debut, QDate fin) {
  QPointer<ChangeServicesPage> self(this);
  auto* attente = new QDialog(this);
  attente->setObjectName(QStringLiteral("transfertEnCours"));
  attente->setModal(true);
  attente->setAttribute(Qt::WA_DeleteOnClose);
  auto* la = disposition::ligne(attente, {22, 18, 22, 18});
  la->addWidget(new Anneau(28, attente));
  la->addWidget(libelle::simple(
      exporter ? QStringLiteral("Export en cours...") : QStringLiteral("Import en cours..."), attente));
  // The waiting dialog has no button, but Escape can close it, and WA_DeleteOnClose then destroys
  // it while the transfer goes on. The guarded pointer avoids closing it a second time.
  QPointer<QDialog> garde(attente);
  attente->show();
  try {
    ServicesChange::Transfert t;
    if (exporter)
      t = co_await ServicesChange::exporterOperations(debut, fin);
    else
      t = co_await ServicesChange::importerOperations(debut, fin);
    // Done on success and on failure alike, before any message: left open, this modal dialog would
    // keep the page blocked.
    if (garde) garde->close();
    if (!self) co_return;
    if (exporter)
      message(QStringLiteral("Export terminé : %1 ajout(s), %2 mise(s) à jour (%3 opération(s))")
                  .arg(t.ajouts)
                  .arg(t.misesAJour)
                  .arg(t.lignes),
              theme::kVertSucces);
    else
      message(
          QStringLiteral("Import terminé : %1 ajout(s), %2 mise(s) à jour").arg(t.ajouts).arg(t.misesAJour),
          theme::kVertSucces);
  } catch (const std::exception& e) {
    if (garde) garde->close();
    if (self)
      message(
          (exporter ? QStringLiteral("Erreur export: ") : QStringLiteral("Erreur import: ")) + texteErreur(e),
          theme::kRougeErreur);
  }
}

void ChangeServicesPage::ouvrirFormulaire(const QVariantMap& paire) {
  // An empty map means a new pair. This flag decides the titles, the identifier and whether the
  // fields start filled.
  const bool edition = !paire.isEmpty();
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col = feuilleSaisie::charpente(
      d, QStringLiteral("formulaireService"),
      edition ? QStringLiteral("Modifier le service") : QStringLiteral("Ajouter un service"));
  QWidget* contenu = col->parentWidget();
  // Carries the identifier to saisie(), which reads it back when saving; 0 marks a pair that does
  // not exist yet.
  d->setProperty("idPaire", edition ? paire.value(QStringLiteral("id")).toLongLong() : 0);
  QList<std::pair<QString, QString>> codes;
  for (const QString& c : _devises) codes << std::pair{c, c};
  const auto valeur = [&](const char* cle, const char* defaut) {
    const QString v = paire.value(QString::fromLatin1(cle)).toString();
    // The default applies only when editing a pair whose stored value is blank. A new pair gets an
    // empty value, so nothing is preselected and the user has to choose each list.
    return edition && v.isEmpty() ? QString::fromLatin1(defaut) : v;
  };
  auto* ligne = disposition::ligne(12);
  auto* g = new QVBoxLayout;
  auto* dr = new QVBoxLayout;
  ligne->addLayout(g, 1);
  ligne->addLayout(dr, 1);
  col->addLayout(ligne);
  changeServicesPage::choix(g, contenu, "provenance", QStringLiteral("Devise de provenance *"), codes,
                            valeur("provenance", ""));
  changeServicesPage::choix(dr, contenu, "restituer", QStringLiteral("Devise à restituer *"), codes,
                            valeur("restituer", ""));
  changeServicesPage::choix(col, contenu, "operation", QStringLiteral("Opération *"),
                            {{QStringLiteral("Multiplier"), QStringLiteral("multiplier")},
                             {QStringLiteral("Diviser"), QStringLiteral("diviser")}},
                            valeur("operation", "multiplier"));
  changeServicesPage::choix(col, contenu, "typeTaux", QStringLiteral("Type de taux *"),
                            {{QStringLiteral("Taux d'achat"), QStringLiteral("achat")},
                             {QStringLiteral("Taux de vente"), QStringLiteral("vente")}},
                            valeur("type_taux", "achat"));
  const auto taux = [&](const char* nom, const QString& libelle, const char* cle) {
    QLineEdit* c = feuilleSaisie::champ(col, QString::fromLatin1(nom), libelle, false);
    clavierDecimalServicesChange(c);
    // A new pair's rates stay blank so that they must be typed; an edited pair with no stored rate
    // shows 0.
    if (edition) {
      const QVariant v = paire.value(QString::fromLatin1(cle));
      c->setText(v.isNull() ? QStringLiteral("0") : montants::formatSimple(v.toDouble()));
    }
  };
  taux("tauxAchat", QStringLiteral("Taux d'achat *"), "taux_achat");
  taux("tauxVente", QStringLiteral("Taux de vente *"), "taux_vente");

  QPushButton* valider = changeServicesPage::piedFeuille(
      d, col, edition ? QStringLiteral("MODIFIER") : QStringLiteral("AJOUTER"));
  // The save goes on across waits during which the sheet may be closed, so it receives a guarded
  // pointer rather than `d`.
  QPointer<QDialog> feuille(d);
  connect(valider, &QPushButton::clicked, this,
          [this, feuille] { lancerTache(_saveService(feuille), QStringLiteral("Services de change")); });
  clavier::actionPrincipale(d, valider);
  // Nine tenths of the page's height, but at least 360: a page of 600 gives 540, while one of 300
  // gives 360 rather than 270.
  feuilleSaisie::ouvrir(d, std::max(360, int(height() * 0.9)));
}

QCoro::Task<> ChangeServicesPage::_saveService(QPointer<QDialog> feuille) {
  if (!feuille) co_return;
  auto* valider = feuille->findChild<QPushButton*>(QStringLiteral("valider"));
  // The disabled button doubles as the lock: a second request arriving during a save stops here.
  // Every path that leaves the sheet open must therefore enable it again, as the end of this
  // method does.
  if (!valider->isEnabled()) co_return;
  // Taken before the first wait, so what is checked, confirmed and saved is the same entry even if
  // the fields change meanwhile.
  const ServicesChange::SaisiePaire s = changeServicesPage::saisie(feuille);
  const QString libelle = valider->text();
  valider->setEnabled(false);
  valider->setText(QStringLiteral("…"));
  QPointer<ChangeServicesPage> self(this);
  const QString refus = ServicesChange::refusSaisie(s);
  bool fait = false;
  bool confirme = true;
  // The question is asked only when nothing is refused, so the user does not confirm rates that
  // would be turned down anyway.
  if (const QString avis = ServicesChange::avisTaux(s); refus.isEmpty() && !avis.isEmpty()) {
    confirme = co_await questionConfirmation::demander(
        this, QStringLiteral("questionTaux"), QStringLiteral("Taux d'achat au-dessus du taux de vente"), avis,
        QStringLiteral("Corriger"), QStringLiteral("Enregistrer"));
    if (!self) co_return;
  }
  if (!confirme) {
    // Back to the sheet, its rates as typed, on the buying rate.
    if (feuille)
      if (auto* e = feuille->findChild<QLineEdit*>(QStringLiteral("tauxAchat"))) e->setFocus();
  } else if (!refus.isEmpty()) {
    message(refus, theme::kOrangeAvertissement);
    // Point at the rate that was not read; the choices made stay as they are.
    const char* champ = refus.contains(QLatin1String("achat"))   ? "tauxAchat"
                        : refus.contains(QLatin1String("vente")) ? "tauxVente"
                                                                 : nullptr;
    // The field is found from the wording of the refusal, so the texts of refusSaisie() and the
    // words tested here must stay in step. "achat" is tested first, hence a text naming both rates
    // points at the buying one; with neither word, only the message is shown.
    if (champ && feuille)
      if (auto* e = feuille->findChild<QLineEdit*>(QLatin1String(champ))) {
        erreurChamp::montrer(e, refus);
        e->setFocus();
      }
  } else {
    _setChargement(true);
    try {
      const ServicesChange::Issue issue = co_await ServicesChange::enregistrerPaire(s, _enLigne);
      if (!self) co_return;
      const QColor fond = issue.couleur == QLatin1String("orange") ? QColor(theme::kOrangeAvertissement)
                          : issue.couleur == QLatin1String("bleu") ? changeServicesPage::kBleuEdition
                                                                   : QColor(theme::kVertSucces);
      message(issue.message, fond);
      // Orange is the one outcome counted as not saved: it keeps the sheet open and skips the
      // reload. The other colours count as done.
      fait = issue.couleur != QLatin1String("orange");
      if (!fait)
        _setChargement(false);
      else
        co_await _loadServices();
    } catch (const std::exception& e) {
      if (!self) co_return;
      qWarning().noquote() << QStringLiteral("Erreur sauvegarde: ") + texteErreur(e);
      _setChargement(false);
      message(QStringLiteral("Erreur: ") + texteErreur(e), theme::kRougeErreur);
    }
  }
  if (!self) co_return;
  // A refusal keeps the sheet open with what was chosen and typed.
  if (feuille) {
    // `valider` is a plain pointer to a child of the sheet, so it may be used only while `feuille`
    // is not null. The text and state come back before closing, which also makes the button usable
    // again after a refusal or an error.
    valider->setText(libelle);
    valider->setEnabled(true);
    if (fait) feuille->close();
  }
}

QCoro::Task<> ChangeServicesPage::_deleteService(qint64 id) {
  QPointer<ChangeServicesPage> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Supprimer ce service de change ?"), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  // Raised only once the user has confirmed, so a cancelled deletion leaves the list undisturbed.
  _setChargement(true);
  try {
    co_await ServicesChange::supprimerPaire(id, _enLigne);
    if (!self) co_return;
    message(QStringLiteral("Service supprimé"), theme::kVertSucces);
    co_await _loadServices();
  } catch (const std::exception& e) {
    if (!self) co_return;
    // _affichees has not changed, so lifting the spinner brings back the same cards, the pair that
    // could not be deleted among them.
    _setChargement(false);
    message(QStringLiteral("Erreur suppression: ") + texteErreur(e), theme::kRougeErreur);
  }
}

void ChangeServicesPage::ouvrirOperation(const QVariantMap& paire) {
  // Must be set before _calculer() runs below: the sheet's figures and _saveOperation() read the
  // pair from here, not from the sheet.
  _paireChoisie = paire;
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col =
      feuilleSaisie::charpente(d, QStringLiteral("feuilleOperation"), QStringLiteral("Opération de change"));
  QWidget* contenu = col->parentWidget();
  auto* carte = carte::cadre(contenu);
  auto* lc = disposition::ligne(carte, {14, 10, 14, 10});
  lc->addWidget(
      libelle::simple(changeServicesPage::devises(paire) + QStringLiteral("   ·   Taux"), carte, "discret"));
  lc->addStretch();
  auto* taux = libelle::simple(montants::formatSimple(ServicesChange::tauxApplique(paire)), carte);
  taux->setObjectName(QStringLiteral("tauxApplique"));
  taux->setStyleSheet(QStringLiteral("font-weight: 700;"));
  lc->addWidget(taux);
  col->addWidget(carte);
  QLineEdit* montant =
      feuilleSaisie::champ(col, QStringLiteral("montantRecu"),
                           QStringLiteral("Montant reçu (") +
                               paire.value(QStringLiteral("provenance")).toString() + QStringLiteral(") *"),
                           false);
  clavierDecimalServicesChange(montant);

  auto* boite = carte::cadre(contenu, QStringLiteral("resultats"));
  auto* lb = disposition::colonne(boite, {14, 10, 14, 10});
  const auto ligneResultat = [&](const QString& libelle, const char* nom) {
    auto* l = new QHBoxLayout;
    l->addWidget(libelle::simple(libelle, boite));
    l->addStretch();
    auto* v = libelle::simple(QString(), boite);
    v->setObjectName(QString::fromLatin1(nom));
    v->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    l->addWidget(v);
    lb->addLayout(l);
  };
  ligneResultat(QStringLiteral("Montant à remettre :"), "montantARemettre");
  // The desk's margin is the administrator's business only.
  if (_role == QLatin1String("Admin")) ligneResultat(QStringLiteral("Bénéfice :"), "benefice");
  col->addWidget(boite);

  // The doubled ampersand is Qt's way to show a single one; alone, it would mark a keyboard
  // shortcut.
  QPushButton* valider = changeServicesPage::piedFeuille(d, col, QStringLiteral("VALIDER && IMPRIMER"));
  // The sheet is the context object, so this link ends with it.
  connect(montant, &QLineEdit::textChanged, d, [this, d] { _calculer(d); });
  QPointer<QDialog> feuille(d);
  connect(valider, &QPushButton::clicked, this, [this, feuille, montant] {
    // Read again rather than taken from _calculer(), which turns an unreadable amount into 0; here
    // the reason of the refusal is needed for the message and the field.
    const lecteurNombre::MontantSaisi x = ServicesChange::lireMontant(montant->text());
    if (!x) {
      message(lecteurNombre::refusAvecRaison(QStringLiteral("Saisissez un montant valide"), x.refus),
              theme::kOrangeAvertissement);
      erreurChamp::montrer(montant, x.refus);
      return;
    }
    // The sheet stays open beneath the customer dialog, so cancelling there returns to the amount.
    // _saveOperation() closes it once the exchange is recorded.
    _ouvrirClient(feuille, *x);
  });
  // Fills the results before anything is typed, so they show zero amounts in the right currency
  // instead of blanks.
  _calculer(d);
  clavier::actionPrincipale(d, valider);
  feuilleSaisie::ouvrir(d, 520);
  montant->setFocus();
}

void ChangeServicesPage::_calculer(QDialog* feuille) {
  const double x =
      ServicesChange::lireMontant(feuille->findChild<QLineEdit*>(QStringLiteral("montantRecu"))->text())
          .valeur.value_or(0);
  // A blank, unreadable, zero or negative amount gives 0 on both lines without a message, since
  // this runs at each keystroke; the refusal comes when the user validates.
  const bool calcul = x > 0 && !_paireChoisie.isEmpty();
  const double remis = calcul ? ServicesChange::montantRemis(_paireChoisie, x) : 0.0;
  const double gain = calcul ? ServicesChange::profit(_paireChoisie, x) : 0.0;
  // The amount to hand over and the gain are both shown in the currency handed back: for a pair
  // USD → FC, both read in FC.
  const QString devise = _paireChoisie.value(QStringLiteral("restituer")).toString();
  feuille->findChild<QLabel*>(QStringLiteral("montantARemettre"))
      ->setText(montants::formatMontant(remis, devise));
  if (auto* b = feuille->findChild<QLabel*>(QStringLiteral("benefice")))
    b->setText(montants::formatMontant(gain, devise));
}

// Asks for the customer before saving. Neither field is required here: blank texts go on to
// enregistrerOperation() as they are.
void ChangeServicesPage::_ouvrirClient(QPointer<QDialog> feuille, double montant) {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("informationsClient"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Informations client"));
  d->setModal(true);
  d->setMinimumWidth(380);
  auto* col = disposition::colonne(d, {20, 18, 20, 16}, 8);
  auto* titre = libelle::simple(QStringLiteral("Informations client"), d, "titre");
  col->addWidget(titre);
  const auto champ = [&](const char* nom, const QString& libelle) {
    col->addWidget(libelle::simple(libelle, d));
    auto* c = new QLineEdit(d);
    c->setObjectName(QString::fromLatin1(nom));
    // The visible labels end with a space, which is removed from the accessible name.
    c->setAccessibleName(libelle.trimmed());
    col->addWidget(c);
    return c;
  };
  QLineEdit* nom = champ("nomClient", QStringLiteral("Nom du client "));
  QLineEdit* tel = champ("telClient", QStringLiteral("Numéro de téléphone "));
  tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  QPushButton* valider = changeServicesPage::piedDialogue(d, col, QStringLiteral("Valider et imprimer"),
                                                          QStringLiteral("Client"));
  connect(valider, &QPushButton::clicked, this, [this, d, feuille, montant, nom, tel] {
    const QString client = nom->text().trimmed(), telephone = tel->text().trimmed();
    // Closed before the save starts, so this dialog cannot launch the same exchange twice. The
    // texts were copied just above, and the save does not depend on the dialog.
    d->close();
    lancerTache(_saveOperation(feuille, montant, client, telephone), QStringLiteral("Services de change"));
  });
  d->show();
  nom->setFocus();
}

// The texts are taken by value: they live in the coroutine's frame, while the handler that
// supplied them returns at the first wait.
QCoro::Task<> ChangeServicesPage::_saveOperation(QPointer<QDialog> feuille, double montant, QString client,
                                                 QString telephone) {
  QPointer<ChangeServicesPage> self(this);
  try {
    const ServicesChange::Operation op =
        co_await ServicesChange::enregistrerOperation(_paireChoisie, montant, client, telephone);
    if (!self) co_return;
    // A refusal comes back as text rather than as an exception. Returning here leaves the amount
    // sheet open, so the user can correct it and validate again.
    if (!op.refus.isEmpty()) {
      message(op.refus, theme::kRougeErreur);
      co_return;
    }
    // From here on the exchange is recorded, by this attempt or by an earlier one. The sheet is
    // closed before the receipt page is pushed, so it does not stay over it.
    if (feuille) feuille->close();
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("ImpressionTransactionChange"), op.ligne);
    // Over the receipt: the retry found the exchange done before the cut.
    if (op.dejaFaite)
      Avis::info(QString::fromUtf8(operationUnique::kDejaFaite), Avis::kDureeLongueMs, window());
    // Reached only for a recorded exchange: after a refusal or an exception, faite() is not called
    // for this fingerprint.
    operationUnique::faite(op.empreinte);
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur sauvegarde opération: ") + texteErreur(e);
    // The sheet was not closed if the save itself failed, so the amount is still there for another
    // try.
    message(QStringLiteral("Erreur lors de l'enregistrement: ") + texteErreur(e), theme::kRougeErreur);
  }
}
