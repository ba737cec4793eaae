/*
 * Shows a searchable register of people as cards, with dialogs to add, edit and delete; the two
 * small subclasses at the end supply the texts and options for doctors and for staff. Reading
 * follows one path: refreshClasses() loads the rows for the current search into _lignes, then
 * dessiner() rebuilds the cards from them. A successful write ends in apresChangement(), which
 * reloads the list and starts the sending. The work runs in coroutines, so the screen or a dialog
 * may be gone after a co_await, hence the QPointer tested there.
 */
#include "secteurs/hopital/registre_hopital_screen.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "secteurs/hopital/champ_choix_hopital.h"
#include "secteurs/hopital/dialogue_hopital.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "secteurs/hopital/tables_hopital.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace registreHopitalScreen {
namespace {
constexpr int kDuree = 4000;

// The green disc with a person drawn in white that opens each card.
QPixmap disquePersonne() {
  // Drawn once, at the first card, then shared by the following ones, as copies of a QPixmap share
  // their data. It needs the QApplication to exist for the pixel ratio.
  static const QPixmap p = [] {
    // The pixmap is allocated in device pixels and told its ratio, so the drawing stays in 40 by
    // 40 logical units: at a ratio of 2 it holds 80 by 80 pixels.
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap px(QSize(40, 40) * dpr);
    px.setDevicePixelRatio(dpr);
    px.fill(Qt::transparent);
    QPainter g(&px);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(theme::kVertSucces);
    g.drawEllipse(QRectF(0, 0, 40, 40));
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(14, 8, 12, 12));
    // Qt counts these angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the
    // ellipse. Its box runs from y 22 to y 42, which closes the shoulders at y 32, inside the
    // disc.
    g.drawChord(QRectF(9, 22, 22, 20), 0, 180 * 16);
    return px;
  }();
  return p;
}

// The dialog must own a field of that object name, for the result of findChild() is used at once.
// The text is not trimmed: a single space counts as filled.
bool vide(QDialog* d, const char* objet) {
  return d->findChild<QLineEdit*>(QString::fromLatin1(objet))->text().isEmpty();
}

// The parameters are taken by value because a coroutine keeps them in its own frame, whereas a
// reference to a temporary of the caller would dangle after the first suspension. The EnvoiHopital
// pointed to must outlive the sending.
QCoro::Task<> envoyer(const EnvoiHopital* e, QPointer<QWidget> ecran, std::function<void(bool)> occupe) {
  co_await envoisHopital::envoyer(*e, ecran, std::move(occupe));
}
}  // namespace
}  // namespace registreHopitalScreen

// ---- screen ----

const QStringList& RegistreHopitalScreen::specialites() {
  // Built at the first call and kept, so the reference stays valid. The text picked is also the
  // text stored in the row: rewording an entry leaves the old wording in the rows already saved.
  static const QStringList l = {QStringLiteral("Anesthésie-Réanimation"),
                                QStringLiteral("Cardiologie"),
                                QStringLiteral("Chirurgie Générale"),
                                QStringLiteral("Chirurgie Orthopédique"),
                                QStringLiteral("Dermatologie"),
                                QStringLiteral("Endocrinologie"),
                                QStringLiteral("Gastro-entérologie"),
                                QStringLiteral("Gynécologie-Obstétrique"),
                                QStringLiteral("Hématologie"),
                                QStringLiteral("Médecine Générale"),
                                QStringLiteral("Médecine Interne"),
                                QStringLiteral("Néphrologie"),
                                QStringLiteral("Neurologie"),
                                QStringLiteral("Oncologie"),
                                QStringLiteral("Ophtalmologie"),
                                QStringLiteral("ORL (Oto-Rhino-Laryngologie)"),
                                QStringLiteral("Pédiatrie"),
                                QStringLiteral("Pneumologie"),
                                QStringLiteral("Psychiatrie"),
                                QStringLiteral("Radiologie"),
                                QStringLiteral("Rhumatologie"),
                                QStringLiteral("Urologie"),
                                QStringLiteral("Autres")};
  return l;
}

RegistreHopitalScreen::RegistreHopitalScreen(VueRegistreHopital vue, QWidget* parent)
    : QWidget(parent), _vue(std::move(vue)) {
  auto* racine = disposition::colonne(this, {}, 0);
  QMenu* menu = nullptr;
  racine->addWidget(cadreRegistre::barre(this, _vue.indication, &_champRecherche, &menu));
  for (const QString& e : {QStringLiteral("Importer les "), QStringLiteral("Exporter les "),
                           QStringLiteral("Envoyer SMS ou Email aux ")}) {
    // The first word of each entry is what choisirMenu() tests to choose its action, so the two
    // places must change together.
    const QString entree = e + _vue.pluriel;
    menu->addAction(entree, this, [this, entree] { choisirMenu(entree); });
  }
  // Each change of the text starts its own load, without delay; refreshClasses() sorts out the
  // answers that arrive late.
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche = t;
    lancerTache(refreshClasses(), QStringLiteral("Registre hôpital"));
  });

  const cadreRegistre::Liste liste = cadreRegistre::liste(
      this,
      [](QWidget* porteur) {
        auto* vide = libelle::simple(QStringLiteral("Aucun enregistrement"), porteur, "discret");
        vide->setObjectName(QStringLiteral("aucuneLigne"));
        return vide;
      },
      Qt::AlignHCenter);
  _pile = liste.pile;
  _cartes = liste.cartes;
  _vide = liste.vide;
  racine->addWidget(_pile, 1);

  // The ring belongs to no layout: resizeEvent() centres it, and setEnvoiEnCours() shows it while
  // a sending runs.
  _anneau = new Anneau(36, this);
  _anneau->setObjectName(QStringLiteral("envoiEnCours"));
  _anneau->hide();
  _ajouter = creerBoutonAjouter(this, _vue.titreAjout);
  connect(_ajouter, &QPushButton::clicked, this, &RegistreHopitalScreen::showAddDialog);
  // Launched once _pile, _cartes and _vide are set, because dessiner() uses all three as soon as
  // the rows arrive.
  lancerTache(ouvrir(), QStringLiteral("Registre hôpital"));
  suiviReception::suivre(this, {QString::fromLatin1(_vue.registre->table)},
                         [this] { return refreshClasses(); });
}

RegistreHopitalScreen::~RegistreHopitalScreen() = default;

void RegistreHopitalScreen::resizeEvent(QResizeEvent* e) {
  // The add button and the ring lie outside the layout and are placed by hand at each change of
  // size. A ring 36 wide on a screen 400 wide starts at x = 182.
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
  const QSize t = _anneau->sizeHint();
  _anneau->setGeometry((width() - t.width()) / 2, (height() - t.height()) / 2, t.width(), t.height());
}

QCoro::Task<> RegistreHopitalScreen::ouvrir() { co_await refreshClasses(); }

QCoro::Task<> RegistreHopitalScreen::refreshClasses() {
  // The wait below may outlast the screen. On return self is tested before _generation, since
  // reading a member of a destroyed screen is already an error.
  QPointer<RegistreHopitalScreen> self(this);
  // Raised before the wait, so a load started meanwhile makes this one stale: if loads 5 and 6 are
  // under way and 5 answers last, 5 no longer equals _generation and its rows are dropped.
  const int generation = ++_generation;
  Rows r;
  try {
    r = co_await registreHopital::charger(*_vue.registre, _recherche);
  } catch (const std::exception& e) {
    // A table that could not be made leaves the register open and empty.
    qInfo().noquote() << texteErreur(e);
  }
  // Only the answer to the latest search is shown.
  if (!self || generation != _generation) co_return;
  _lignes = r;
  dessiner();
}

void RegistreHopitalScreen::dessiner() {
  // The cards are rebuilt from scratch at each load, so none keeps a row that has since changed or
  // left the search.
  cadreRegistre::vider(_cartes);
  for (const Row& l : _lignes) {
    auto* c = new CarteGlissable;
    c->setObjectName(QStringLiteral("carte") + enTexte::champ(l, "id"));
    auto* lc = disposition::ligne(c, {12, 10, 12, 10});
    auto* disque = new QLabel(c);
    disque->setPixmap(registreHopitalScreen::disquePersonne());
    lc->addWidget(disque);
    auto* textes = new QVBoxLayout;
    auto* nom = libelle::simple(enTexte::champ(l, "nom") + QLatin1Char(' ') + enTexte::champ(l, "prenom"), c,
                                "accent");
    QFont f = nom->font();
    f.setBold(true);
    nom->setFont(f);
    textes->addWidget(nom);
    textes->addWidget(libelle::simple(enTexte::champ(l, "email"), c, "discret"));
    lc->addLayout(textes, 1);
    auto* tel = libelle::simple(enTexte::champ(l, "tel"), c, _vue.telephoneGris ? "discret" : nullptr);
    tel->setFont(f);
    lc->addWidget(tel);
    // The row is captured by copy, as a reload replaces _lignes. The edit dialog therefore opens
    // on the values of the load that drew this card.
    connect(c, &CarteGlissable::modifier, this, [this, l] { showEditDialog(l); });
    const qint64 id = l.value(QStringLiteral("id")).toLongLong();
    // The id alone is enough for a deletion; the task asks for confirmation before anything is
    // written.
    connect(c, &CarteGlissable::supprimer, this,
            [this, id] { lancerTache(showDeleteDialog(id), QStringLiteral("Registre hôpital")); });
    _cartes->addWidget(c);
  }
  _vide->setVisible(_lignes.isEmpty());
  // The page is switched after a failed load as well: refreshClasses() then draws with no rows,
  // and the empty label is made visible.
  _pile->setCurrentIndex(1);
}

QUrl RegistreHopitalScreen::adresseMessages() const {
  // The three preferences are sent under their own names, with "no" for a missing one; the
  // category tells the page which register the messages are for.
  QUrlQuery q;
  for (const char* cle : {"secteur", "idm", "idsuc"})
    q.addQueryItem(QString::fromLatin1(cle),
                   PreferencesStore::instance().texte(QString::fromLatin1(cle), QStringLiteral("no")));
  q.addQueryItem(QStringLiteral("categorie"), _vue.categorie);
  QUrl u = ServeurClient::url(QStringLiteral("/meruva/mob/connexion_envoisms.php"));
  u.setQuery(q);
  return u;
}

void RegistreHopitalScreen::choisirMenu(const QString& entree) {
  // Import opens the synchronisation screen on tab 1 and export on tab 0; an entry that starts
  // with neither word opens the messages page.
  if (entree.startsWith(QLatin1String("Importer")))
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  else if (entree.startsWith(QLatin1String("Exporter")))
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  else
    feuillesClients::ouvrirPage(this, adresseMessages());
}

void RegistreHopitalScreen::setEnvoiEnCours(bool oui) {
  _envoiEnCours = oui;
  _anneau->setVisible(oui);
  // Brought above its sibling widgets at each showing, so that the list does not cover it.
  if (oui) _anneau->raise();
}

void RegistreHopitalScreen::apresChangement() {
  // Two separate tasks: the list is reloaded without waiting for the sending, so the change shows
  // even when the network is slow. Callers that have waited must check that the screen still
  // exists before coming here.
  lancerTache(refreshClasses(), QStringLiteral("Registre hôpital"));
  lancerTache(
      registreHopitalScreen::envoyer(_vue.registre->envoi, this, [this](bool oui) { setEnvoiEnCours(oui); }),
      QStringLiteral("Registre hôpital"));
}

// ---- dialogs ----

QDialog* RegistreHopitalScreen::dialogue(const QString& nom, const QString& titre, bool ajout, const Row& l) {
  // Builds the form shared by adding and editing, without opening it. The object names given here
  // are a contract: vide() and lireFiche() find the fields by them, and the callers find the
  // validation button the same way.
  auto* d = new QDialog(window());
  d->setObjectName(nom);
  // The dialog destroys itself once closed, which is why the coroutines that use it receive a
  // QPointer.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(titre);
  // At most nine tenths of the window, so 540 for a window 600 high; the fields scroll when they
  // need more.
  d->setMaximumHeight(window()->height() * 9 / 10);
  auto* ld = new QVBoxLayout(d);
  ld->addWidget(libelle::simple(titre, d, "titre"));
  auto* defile = defilement::zone(d);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* porteur = new QWidget(defile);
  auto* lp = disposition::colonne(porteur, {4, 0, 14, 0});
  const QString metier = QString::fromLatin1(_vue.registre->metier);
  // The parameter libelle does not hide the namespace of the same name: before "::" the language
  // looks up only namespaces and types. The label is trimmed for accessibility because the staff
  // register's first label ends with a space.
  const auto champ = [&](const QString& libelle, const char* objet, const QString& valeur) {
    lp->addWidget(libelle::simple(libelle, porteur));
    auto* e = new QLineEdit(valeur, porteur);
    e->setObjectName(QString::fromLatin1(objet));
    e->setAccessibleName(libelle.trimmed());
    lp->addWidget(e);
    return e;
  };
  champ(ajout ? _vue.libelleNom : QStringLiteral("Nom"), "nom", enTexte::champ(l, "nom"));
  champ(QStringLiteral("Prénom"), "prenom", enTexte::champ(l, "prenom"));
  QLineEdit* genre = champ(QStringLiteral("Genre"), "genre", enTexte::champ(l, "genre"));
  // Closed to typing, so that a new value comes from the sheet choisirGenre() opens.
  genre->setReadOnly(true);
  ChampChoixHopital::commeUneListe(genre, [this, genre] { choisirGenre(genre); });
  QLineEdit* tel = champ(QStringLiteral("Téléphone"), "tel", enTexte::champ(l, "tel"));
  QLineEdit* email = champ(QStringLiteral("Email"), "email", enTexte::champ(l, "email"));
  // These hints guide on-screen keyboards and validate nothing: the text is stored as typed.
  if (_vue.metierChoisi || ajout) {
    tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  }
  // The field is called "metier" in both registers, while the value is read from the column the
  // register names, specialisation or fonction. lireFiche() thus needs no case per register.
  QLineEdit* champMetier =
      champ(_vue.libelleMetier, "metier", ajout ? QString() : l.value(metier).toString());
  if (_vue.metierChoisi) {
    // A new form starts with the last speciality picked on this screen, which _selectCategorie()
    // keeps in _specialiteAjout; before a first pick it is empty.
    if (ajout)
      champMetier->setText(_specialiteAjout);
    else
      _specialiteModif = champMetier->text();
    champMetier->setReadOnly(true);
    ChampChoixHopital::commeUneListe(champMetier, [this, champMetier] {
      // Tells _selectCategorie() which field receives the pick. Being a QPointer, it turns null
      // when the form is destroyed.
      _champSpecialite = champMetier;
      _selectCategorie();
    });
  }
  // The stored salary is written by formatSimple() and read back by lireMontant() on saving, even
  // when left untouched, so the two must agree on the number format.
  champ(QStringLiteral("Salaire"), "salaire",
        ajout ? QString() : montants::formatSimple(l.value(QStringLiteral("salaire")).toDouble()))
      ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  champ(QStringLiteral("Adresse"), "adresse", enTexte::champ(l, "adresse"));
  lp->addStretch(1);
  defile->setWidget(porteur);
  ld->addWidget(defile, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* valider =
      bouton::simple(ajout ? QStringLiteral("Enregistrer") : QStringLiteral("Modifier"), d, "succes",
                     ajout ? QStringLiteral("enregistrer") : QStringLiteral("modifier"));
  boutons->addWidget(annuler);
  boutons->addWidget(valider);
  ld->addLayout(boutons);
  // Only the cancel button is connected here. Validation is left to the caller, which knows
  // whether to add a row or to change one.
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  return d;
}

void RegistreHopitalScreen::showAddDialog() {
  QDialog* d = dialogue(QStringLiteral("dialogueAjout"), _vue.titreAjout, true, {});
  // The click starts a task that may still be running when the dialog closes; the guarded pointer
  // lets it notice.
  QPointer<QDialog> pd(d);
  connect(d->findChild<QPushButton*>(QStringLiteral("enregistrer")), &QPushButton::clicked, this,
          [this, pd] { lancerTache(enregistrer(pd), QStringLiteral("Registre hôpital")); });
  d->resize(420, qMin(620, window()->height() * 9 / 10));
  // open() returns at once instead of running an event loop of its own, so the result is handled
  // by the connection above.
  d->open();
}

void RegistreHopitalScreen::showEditDialog(const Row& ligne) {
  QDialog* d = dialogue(QStringLiteral("dialogueModif"), QStringLiteral("Modifier"), false, ligne);
  QPointer<QDialog> pd(d);
  // The id travels with the connection and not in the form, as lireFiche() gathers only what can
  // be typed or picked.
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  connect(d->findChild<QPushButton*>(QStringLiteral("modifier")), &QPushButton::clicked, this,
          [this, pd, id] { lancerTache(modifierLigne(pd, id), QStringLiteral("Registre hôpital")); });
  d->resize(420, qMin(620, window()->height() * 9 / 10));
  d->open();
}

void RegistreHopitalScreen::choisirGenre(QLineEdit* genre) {
  dialogueHopital::feuilleChoix(this, QStringLiteral("feuilleGenre"), QStringLiteral("Choisissez le genre"),
                                genre, {{"Mr.", "♂", "genreMr"}, {"Mme", "♀", "genreMme"}});
}

void RegistreHopitalScreen::_selectCategorie() {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("choixSpecialite"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* ld = new QVBoxLayout(d);
  ld->addWidget(libelle::simple(QStringLiteral("Choisissez la spécialisation"), d, "titre"));
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("specialites"));
  liste->addItems(specialites());
  ld->addWidget(liste, 1);
  // Tied to the picker as context object, so the connection ends with it. The pick is remembered
  // for the next new form, then copied into the field that asked for it.
  connect(liste, &QListWidget::itemClicked, d, [this, d](QListWidgetItem* it) {
    _specialiteAjout = it->text();
    _specialiteModif = it->text();
    // Null when the form was destroyed before the pick; the choice is then only remembered.
    if (_champSpecialite) _champSpecialite->setText(it->text());
    d->accept();
  });
  d->resize(360, qMin(560, window()->height() * 9 / 10));
  d->open();
}

// The typed values; none, with a message, when the salary is refused (an empty one is 0).
std::optional<FicheHopital> RegistreHopitalScreen::lireFiche(QDialog* d) {
  // A field renamed in dialogue() must be renamed here too: findChild() returns null for an
  // unknown name, and the result is used without a test.
  const auto texte = [d](const char* objet) {
    return d->findChild<QLineEdit*>(QString::fromLatin1(objet))->text();
  };
  // The values follow the member order of FicheHopital. All seven are strings, so swapping two
  // would still compile and would store them in each other's column.
  FicheHopital f{texte("nom"),   texte("prenom"), texte("genre"),  texte("tel"),
                 texte("email"), texte("metier"), texte("adresse")};
  QString refus;
  const std::optional<double> salaire = erreurChamp::lireMontant(
      d->findChild<QLineEdit*>(QStringLiteral("salaire")), QStringLiteral("Salaire"), &refus);
  // The reader fills refus with the reason, which is shown as it is; the form stays open for
  // correction.
  if (!salaire) {
    Avis::attention(refus, registreHopitalScreen::kDuree, window());
    return std::nullopt;
  }
  f.salaire = *salaire;
  return f;
}

QCoro::Task<> RegistreHopitalScreen::enregistrer(QPointer<QDialog> d) {
  // The dialog may already be gone when the task starts.
  if (!d) co_return;
  // Surname, first name and gender are the fields an add insists on; telephone, e-mail, trade and
  // address may stay empty.
  if (registreHopitalScreen::vide(d, "nom") || registreHopitalScreen::vide(d, "prenom") ||
      registreHopitalScreen::vide(d, "genre")) {
    Avis::attention(QStringLiteral("Tous les champs sont requis!"), registreHopitalScreen::kDuree, window());
    co_return;
  }
  const std::optional<FicheHopital> f = lireFiche(d);
  if (!f) co_return;
  // Compared with _lignes, the rows the current search lets through, so no query is needed.
  if (registreHopital::telephoneAffiche(_lignes, f->tel)) {
    Avis::attention(QString::fromUtf8(_vue.registre->doublon), registreHopitalScreen::kDuree, window());
    co_return;
  }
  // Taken before the wait: both outcomes of the write come back to a screen that may have been
  // closed.
  QPointer<RegistreHopitalScreen> self(this);
  try {
    co_await registreHopital::ajouter(*_vue.registre, *f);
  } catch (const std::exception& e) {
    if (!self) co_return;
    // The form stays open with what was typed.
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), registreHopitalScreen::kDuree, window());
    co_return;
  }
  // The dialog and the screen can disappear independently during the write, so each has its own
  // test; the row is stored in either case.
  if (d) d->accept();
  if (self) apresChangement();
}

QCoro::Task<> RegistreHopitalScreen::modifierLigne(QPointer<QDialog> d, qint64 id) {
  if (!d) co_return;
  // There is no duplicate check on an edit: the person's own row is normally among _lignes and
  // would match its own telephone.
  const std::optional<FicheHopital> f = lireFiche(d);
  if (!f) co_return;
  QPointer<RegistreHopitalScreen> self(this);
  const bool ecrit = co_await dialogueHopital::ecrireEnAttente(
      d, this, registreHopital::modifier(*_vue.registre, id, *f), QStringLiteral("Exception: "));
  // A write that did not succeed neither reloads the list nor starts a sending.
  if (ecrit && self) apresChangement();
}

QCoro::Task<> RegistreHopitalScreen::showDeleteDialog(qint64 id) {
  // Copied out so that the deletion itself depends on the register, which lives as long as the
  // program, and not on the screen. This is no coroutine: it hands back the task made by
  // supprimerApresAccord().
  const RegistreHopital* registre = _vue.registre;
  return dialogueHopital::supprimerApresAccord(
      this, _vue.questionSuppression, [registre, id] { return registreHopital::supprimer(*registre, id); },
      QStringLiteral("Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle "
                     "Admin peut supprimer."),
      [this] { apresChangement(); });
}

// ---- the two registers ----

MedecinsScreen::MedecinsScreen(QWidget* parent)
    : RegistreHopitalScreen(
          {&registreHopital::kMedecins, QStringLiteral("Rechercher Médecin..."),
           QStringLiteral("Ajouter un médecin"), QStringLiteral("Nom"), QStringLiteral("Spécialité"), true,
           QStringLiteral("Êtes-vous sûr de vouloir supprimer ce médecin ?"), QStringLiteral("Médecins"),
           QStringLiteral("medecins"), true},
          parent) {
  // In the values above, the first true makes the trade a pick from the list of specialities, and
  // the last one gives the telephone the discreet style.
  setObjectName(QStringLiteral("MedecinsScreen"));
}

// Here the trade is typed freely instead of picked, and the telephone keeps the default style: the
// two false values of the view make these differences.
PersonnelMedecinsScreen::PersonnelMedecinsScreen(QWidget* parent)
    : RegistreHopitalScreen(
          {&registreHopital::kPersonnels, QStringLiteral("Rechercher Personnel..."),
           QStringLiteral("Ajouter un Personnel"), QStringLiteral("Nom "), QStringLiteral("Fonction"), false,
           QStringLiteral("Êtes-vous sûr de vouloir supprimer ce personnel ?"), QStringLiteral("Personnels"),
           QStringLiteral("personnels"), false},
          parent) {
  setObjectName(QStringLiteral("PersonnelMedecinsScreen"));
}
