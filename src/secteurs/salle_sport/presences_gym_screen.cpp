/*
 * Shows one day's check-ins and records new ones by scan or by hand. The constructor reads the
 * firm's model once, picks the banner and the floating button from it, then starts loading the
 * check-ins and the members. Scanned and hand-picked members both end in _addPresence, which
 * reloads the list when the day shown is today. dessiner redraws the list from _jour, _presences
 * and _loading, so a method changes those first and draws afterwards. The work that waits can
 * outlast the screen, hence the QPointer tested before members are touched again.
 */
#include "secteurs/salle_sport/presences_gym_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "secteurs/salle_sport/dialogue_qr_salle.h"
#include "secteurs/salle_sport/documents_salle_pdf.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "secteurs/salle_sport/pointage_salle.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace presencesGymScreen {
namespace {
const QString kTache = QStringLiteral("Présences salle");

// The button's text is a lone symbol that says nothing when read aloud, so the help text doubles
// as the accessible name.
QToolButton* boutonBarre(QWidget* parent, const char* nom, const QString& texte, const QString& aide) {
  auto* b = bouton::outil(texte, aide, parent, QString::fromLatin1(nom));
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  return b;
}

// The round badge of the picker: the name's first letter.
QIcon badge(const QString& nom) {
  QPixmap px(64, 64);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::couleurs().accent);
  p.drawEllipse(px.rect());
  QFont f;
  f.setPixelSize(30);
  f.setBold(true);
  p.setFont(f);
  p.setPen(theme::couleurs().surAccent);
  // "amina" gives "A"; an empty name gives "?", the same key _manualCheckin files it under.
  p.drawText(px.rect(), Qt::AlignCenter, nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper());
  return QIcon(px);
}

// Filled by position, in the order of the fields of Noms: day button, count, notice, table, cards.
// Reordering that struct would silently swap the names here.
const ListePresencesSalle::Noms kNoms{"jourChoisi", "nombrePresences", "aucunePresence", "tableauPresences",
                                      "cartesPresences"};

// A check-in's row keeps the name under `nom_abonne`, while the rows of _abonnes keep it under
// `nom`.
QString nomAffiche(const Row& p) {
  const QString n = enTexte::champ(p, "nom_abonne");
  return n.isEmpty() ? QStringLiteral("Abonné") : n;
}
}  // namespace
}  // namespace presencesGymScreen

PresencesGymScreen::PresencesGymScreen(QWidget* parent)
    : QWidget(parent), _c(ContexteSalle::lire()), _jour(horloge::maintenant().date()) {
  setObjectName(QStringLiteral("PresencesGymScreen"));
  setAutoFillBackground(true);
  _modele = PreferencesStore::instance().texte(QStringLiteral("gym_checkin_model"), QStringLiteral("B"));
  // A preference stored as an empty text counts as B too, so _modele is never empty.
  if (_modele.isEmpty()) _modele = QStringLiteral("B");
  auto* racine = disposition::colonne(this, {}, 0);
  // barreTitre fills this pointer with the layout on the right of the title, so the bar must be
  // made before the two buttons are inserted.
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Présences"), &droite));
  auto* manuel = presencesGymScreen::boutonBarre(this, "pointageManuel", QStringLiteral("✚"),
                                                 QStringLiteral("Pointage manuel"));
  connect(manuel, &QToolButton::clicked, this, [this] { _manualCheckin(); });
  droite->insertWidget(0, manuel);
  auto* qr = presencesGymScreen::boutonBarre(this, "qrSalleBarre", QStringLiteral("▦"),
                                             QStringLiteral("QR de la salle"));
  connect(qr, &QToolButton::clicked, this, [this] { _showSalleQr(); });
  droite->insertWidget(1, qr);

  // A value other than A or C gets B's wording, and below it the button that shows the gym's code.
  auto* banniere = libelle::enveloppe(
      _modele == QLatin1String("A") ? QStringLiteral("Modèle A : scannez le QR du membre à l'accueil.")
      : _modele == QLatin1String("C")
          ? QStringLiteral("Modèle C : affichez le QR tournant ; l'abonné scanne avec son smartphone.")
          : QStringLiteral("Modèle B : affichez le QR de la salle ; l'abonné scanne avec son smartphone."),
      this, "encadre");
  banniere->setObjectName(QStringLiteral("banniereModele"));
  auto* tete = new QWidget(this);
  auto* lt = disposition::colonne(tete, {16, 10, 16, 6});
  lt->addWidget(banniere);
  auto* barreJour = _liste.barreJour(this, tete, presencesGymScreen::kNoms, QStringLiteral("Jour affiché"),
                                     presencesGymScreen::kTache, [this](QDate d) { setJour(d); });
  auto* actualiser =
      presencesGymScreen::boutonBarre(tete, "actualiser", QStringLiteral("⟳"), QStringLiteral("Actualiser"));
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_loadPresences(), presencesGymScreen::kTache); });
  // barreJour leaves its row open, which is what lets the refresh button follow the count.
  barreJour->addWidget(actualiser);
  lt->addLayout(barreJour);
  racine->addWidget(tete);
  _progression = barreAttente::creer(this, QStringLiteral("chargementPresences"), 3);
  racine->addWidget(_progression);

  // Three widths for four columns: the source column is given none. The bottom margin of 80 lets
  // the last card scroll clear of the floating button.
  QStackedWidget* pile = _liste.pile(
      this, presencesGymScreen::kNoms, QStringLiteral("Aucune présence ce jour."),
      {QStringLiteral("Abonné"), QStringLiteral("Heure"), QStringLiteral("Jour"), QStringLiteral("Source")},
      {280, 90, 120}, QMargins(16, 8, 16, 80), 8);
  racine->addWidget(pile, 1);

  const bool scanner = _modele == QLatin1String("A");
  // A child of the screen but in no layout: resizeEvent places it, so it floats over the list.
  _flottant = new QPushButton(
      scanner ? QStringLiteral("⌗  Scanner un membre") : QStringLiteral("▦  QR de la salle"), this);
  _flottant->setObjectName(scanner ? QStringLiteral("scannerMembre") : QStringLiteral("qrSalle"));
  _flottant->setProperty("role", "primaire");
  _flottant->setMinimumHeight(46);
  connect(_flottant, &QPushButton::clicked, this, [this, scanner] {
    if (scanner)
      lancerTache(_scanMember(), presencesGymScreen::kTache);
    else
      _showSalleQr();
  });
  clavier::retour(this);
  clavier::premierFocus(this, _flottant);
  // dessiner uses _progression and the list's notice without testing them, so it can only run once
  // both are built. The same holds for _init, whose load draws at once.
  dessiner();
  lancerTache(_init(), presencesGymScreen::kTache);
  // The reload is _init again. It may overlap a load already under way; _demande then decides
  // which list of check-ins is kept.
  suiviReception::suivre(this, {QStringLiteral("abonnes_salle"), QStringLiteral("presences_gym")},
                         [this] { return _init(); });
}

QString PresencesGymScreen::pageCheckin() {
  return ServeurClient::url(QStringLiteral("/meruva/mob/salle_checkin.php")).toString();
}

// An unknown or empty source reads as a manual check-in, just as "manuel" does.
QString PresencesGymScreen::libelleSource(const QString& source) {
  if (source == QLatin1String("qr_salle")) return QStringLiteral("Scan QR salle (smartphone)");
  if (source == QLatin1String("qr_abonne")) return QStringLiteral("Scan QR membre (accueil)");
  return QStringLiteral("Pointage manuel");
}

QCoro::Task<> PresencesGymScreen::_init() {
  QPointer<PresencesGymScreen> self(this);
  // Both loads side by side; each replaces only its own list.
  QCoro::Task<> presences = _loadPresences();
  // A QCoro task starts running when it is called, so this load begins before the first one is
  // awaited. Awaiting each call directly would run them one after the other.
  QCoro::Task<> abonnes = _loadAbonnes();
  // From here on no member is touched, so the screen may go away during either wait.
  co_await presences;
  co_await abonnes;
}

QCoro::Task<> PresencesGymScreen::_loadPresences() {
  QPointer<PresencesGymScreen> self(this);
  // Numbers this request so that a late answer can be told apart. If request 4 is still waiting
  // when another day starts request 5, the answer to 4 finds _demande at 5 and is dropped, leaving
  // _loading for request 5 to clear.
  const quint64 demande = ++_demande;
  _loading = true;
  dessiner();
  Rows lignes;
  QString erreur;
  try {
    // _jour is read before the wait, so the answer belongs to the day shown when the request
    // began. The temporary SalleDonnees lives to the end of the full expression, hence across the
    // wait.
    lignes = co_await SalleDonnees(_c).presences(_jour);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // `self` must be tested first, as _demande is a member of a screen that may be gone.
  if (!self || demande != _demande) co_return;
  _loading = false;
  if (erreur.isEmpty())
    _presences = std::move(lignes);
  else
    Avis::erreur(QStringLiteral("Erreur : ") + erreur, Avis::kDureeLongueMs, window());
  dessiner();
  // Emitted after a failure as well as a success, but not for an overtaken request.
  Q_EMIT charge();
}

QCoro::Task<> PresencesGymScreen::_loadAbonnes() {
  QPointer<PresencesGymScreen> self(this);
  try {
    // Read into a local first: an error leaves the members loaded earlier in place.
    Rows lignes = co_await SalleDonnees(_c).abonnes(true);
    if (self) _abonnes = std::move(lignes);
  } catch (const std::exception&) {
    // The scan then finds no one and the picker shows none.
  }
}

void PresencesGymScreen::setJour(const QDate& jour) {
  // Must come before the load, which takes the day from _jour as soon as it starts.
  _jour = jour;
  dessiner();
  lancerTache(_loadPresences(), presencesGymScreen::kTache);
}

QCoro::Task<> PresencesGymScreen::_scanMember() {
  QPointer<PresencesGymScreen> self(this);
  const QVariant lu =
      co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
  // Nothing is recorded if the screen was closed or hidden meanwhile, or if the scanner page gave
  // back no text.
  if (!self || !isVisible() || lu.toString().isEmpty()) co_return;
  co_await _checkinScanne(lu.toString());
}

// The text is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle after a wait. With no match, personneScanneeSalle has already told the
// user and nothing is recorded.
QCoro::Task<> PresencesGymScreen::_checkinScanne(QString texte) {
  const std::optional<Row> a =
      personneScanneeSalle(this, _abonnes, texte, QStringLiteral("Aucun abonné ne correspond à ce QR."));
  if (a) co_await _addPresence(*a, QStringLiteral("qr_abonne"));
}

FeuilleSalle* PresencesGymScreen::_manualCheckin() {
  // Gets one entry for each member, in the order of _abonnes, because the choice comes back as an
  // index into that list. Skipping or sorting entries here would point at someone else.
  QList<PersonneChoixSalle> personnes;
  QHash<QChar, QIcon> badges;
  for (const Row& a : _abonnes) {
    const QString nom = enTexte::champ(a, "nom");
    const QChar lettre = nom.isEmpty() ? QLatin1Char('?') : nom.at(0).toUpper();
    // One badge is painted per initial, not per member: "Ali" and "awa" share the icon filed under
    // A.
    if (!badges.contains(lettre)) badges.insert(lettre, presencesGymScreen::badge(nom));
    const QString ligne = nom + QLatin1Char('\n') + enTexte::champ(a, "telephone");
    personnes.append({badges.value(lettre), ligne, ligne});
  }
  QPointer<PresencesGymScreen> self(this);
  return feuilleChoixSalle(
      this, {"pointerAbonne", "rechercheMembre", "listeMembres", "aucunMembre"},
      QStringLiteral("Pointer un abonné"), personnes, QStringLiteral("Aucun abonné."), [self](int i) {
        if (!self) return;
        const Row a = self->_abonnes.value(i);
        lancerTache(self->_addPresence(a, QStringLiteral("manuel")), presencesGymScreen::kTache);
      });
}

// The common end of a scan and a manual choice, told apart by `source`. Both parameters are
// copies, as the caller's row may be gone before the check-in ends. The list is reloaded only if a
// new check-in was recorded, since otherwise it has not changed.
QCoro::Task<> PresencesGymScreen::_addPresence(Row abonne, QString source) {
  QPointer<PresencesGymScreen> self(this);
  const bool pointe = co_await pointerSalle(this, enTexte::champ(abonne, "nom"),
                                            SalleDonnees(_c).ajouterPresence(abonne, source));
  // Dated today: another day shown stays as it is.
  if (self && pointe && _jour == horloge::maintenant().date()) co_await _loadPresences();
}

DialogueQrSalle* PresencesGymScreen::_showSalleQr() {
  QPointer<PresencesGymScreen> self(this);
  auto* d =
      new DialogueQrSalle(window(), pageCheckin(), _c.idm, _c.idSuc, _modele, [self](const QString& url) {
        if (self) lancerTache(self->_shareSalleQrPdf(url), presencesGymScreen::kTache);
      });
  // open() returns at once, so the caller receives a dialogue that is still showing.
  d->open();
  return d;
}

QCoro::Task<> PresencesGymScreen::_shareSalleQrPdf(QString url) {
  QByteArray pdf;
  // No wait comes before the document is built, so the screen is still there for the error notice
  // and needs no guard.
  try {
    pdf = documentsSalle::pdfAfficheQr(
        _c.entreprise, _c.adresse, _c.telephone, url, QStringLiteral("POINTAGE DE PRÉSENCE"),
        QStringLiteral("Scannez pour pointer votre présence"),
        QStringLiteral(
            "Ouvrez l'appareil photo de votre smartphone, scannez ce QR, puis saisissez votre numéro de "
            "téléphone pour enregistrer votre présence du jour."));
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  co_await proposerDocumentSalle(this, pdf, QStringLiteral("qr_salle"));
}

void PresencesGymScreen::dessiner() {
  _progression->setVisible(_loading);
  // Blank during a load, so that the notice doesn't call the day empty before the answer is in.
  _liste.vide()->setText(_loading ? QString() : QStringLiteral("Aucune présence ce jour."));
  QList<ListePresencesSalle::Ligne> lignes;
  for (const Row& p : _presences)
    lignes.append({presencesGymScreen::nomAffiche(p), enTexte::champ(p, "heure"),
                   enTexte::champ(p, "jour_semaine"), libelleSource(enTexte::champ(p, "source")),
                   QStringLiteral("presence_") + enTexte::champ(p, "iu")});
  // The width is read at each drawing, so new rows land in the view that fits now.
  _liste.dessiner(_jour, lignes, modeTableau());
}

void PresencesGymScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const QSize t = _flottant->sizeHint();
  // Keeps the button 20 pixels from the right and bottom edges. With a hint of 180 by 46 in a
  // screen of 900 by 600, it goes to x 700 and y 534.
  _flottant->setGeometry(width() - t.width() - 20, height() - t.height() - 20, t.width(), t.height());
  _flottant->raise();
  // With no rows the notice stays up. Otherwise a width of 819 gives the cards and 820 the table.
  if (!_presences.isEmpty()) _liste.basculer(modeTableau());
}
