/*
 * Lets a gym branch keep its coaches and their attendance on two tabs, one for the register and
 * one for the presences of a chosen day. Rows come from SalleDonnees into _coachs and _presences;
 * the search narrows _coachs into _filtered, and both the table and the cards are drawn from that
 * copy. Adding, editing or deleting a coach ends by loading the register again, while the ways to
 * record a presence from this page meet in _addPresence. Server work runs in coroutines started by
 * lancerTache: after a wait they check a QPointer before touching the page, and the two list loads
 * also compare a request number so that a late reply cannot replace a newer one.
 */
#include "secteurs/salle_sport/coachs_salle_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "impression/rapport_pdf.h"
#include "secteurs/salle_sport/code_qr_salle.h"
#include "secteurs/salle_sport/dialogue_qr_salle.h"
#include "secteurs/salle_sport/documents_salle_pdf.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "secteurs/salle_sport/pointage_salle.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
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
#include "ui/voile.h"

namespace coachsSalleScreen {
namespace {
const QString kTache = QStringLiteral("Coachs salle");

// Only the exact text "non" makes a coach inactive. A missing or empty field counts as active,
// which is also why the form for a new coach, opened on an empty row, starts with its box ticked.
bool actif(const Row& r) { return enTexte::champ(r, "actif") != QLatin1String("non"); }

// The help text doubles as the accessible name, since the button's own text is often just a symbol
// that a screen reader could not announce usefully.
QToolButton* boutonOutil(QWidget* parent, const char* nom, const QString& texte, const QString& aide) {
  auto* b = bouton::outil(texte, aide, parent, QString::fromLatin1(nom));
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  return b;
}

const ListePresencesSalle::Noms kNoms{"jourCoach", "nombrePresencesCoach", "aucunePresenceCoach",
                                      "tableauPresencesCoach", "cartesPresencesCoach"};

// The badge carries qr_token when the row has one and falls back on iu otherwise, so a coach
// without a token still gets a code to show and print.
QString codeBadge(const Row& c) {
  const QString j = enTexte::champ(c, "qr_token");
  return j.isEmpty() ? enTexte::champ(c, "iu") : j;
}

}  // namespace
}  // namespace coachsSalleScreen

// Builds the widgets first, then draws, then loads. The drawing methods use the widgets without
// testing them for null, so they may run only once both tabs and the floating button exist.
CoachsSalleScreen::CoachsSalleScreen(QWidget* parent)
    : QWidget(parent), _c(ContexteSalle::lire()), _jour(horloge::maintenant().date()) {
  setObjectName(QStringLiteral("CoachsSalleScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Coachs"), &droite));
  auto* qrWeb = coachsSalleScreen::boutonOutil(this, "qrPointageCoach", QStringLiteral("▦"),
                                               QStringLiteral("QR de pointage (smartphone)"));
  connect(qrWeb, &QToolButton::clicked, this, [this] { _showCoachWebQr(); });
  droite->insertWidget(0, qrWeb);
  auto* rapports = coachsSalleScreen::boutonOutil(this, "rapportsCoachs", QStringLiteral("PDF"),
                                                  QStringLiteral("Rapports"));
  auto* menu = new QMenu(rapports);
  menu->addAction(QStringLiteral("Liste des coachs"), this,
                  [this] { lancerTache(_reportCoachs(), coachsSalleScreen::kTache); })
      ->setObjectName(QStringLiteral("listeCoachs"));
  menu->addAction(QStringLiteral("Présences des coachs (période)"), this,
                  [this] { lancerTache(_reportPresencesCoach(), coachsSalleScreen::kTache); })
      ->setObjectName(QStringLiteral("presencesPeriode"));
  rapports->setMenu(menu);
  rapports->setPopupMode(QToolButton::InstantPopup);
  droite->insertWidget(1, rapports);

  _tab = new QTabWidget(this);
  _tab->setObjectName(QStringLiteral("ongletsCoachs"));
  _tab->setDocumentMode(true);
  // The coaches tab.
  auto* coachs = new QWidget(_tab);
  auto* lc = disposition::colonne(coachs, {});
  _recherche = saisie::champ(coachs, QStringLiteral("rechercheCoachs"),
                             QStringLiteral("Rechercher (nom, téléphone, spécialité)"));
  _recherche->setAccessibleName(QStringLiteral("Rechercher (nom, téléphone, spécialité)"));
  _recherche->setClearButtonEnabled(true);
  connect(_recherche, &QLineEdit::textChanged, this, &CoachsSalleScreen::_applyFilter);
  auto* tete = disposition::ligne(nullptr, {16, 10, 16, 6});
  tete->addWidget(_recherche);
  lc->addLayout(tete);
  _progression = barreAttente::creer(coachs, QStringLiteral("chargementCoachs"), 3);
  lc->addWidget(_progression);
  // The order of the pages matters: 0 is the empty message, 1 the table, 2 the cards.
  // dessinerCoachs and resizeEvent select pages 1 and 2 by number, so a page inserted before them
  // would shift what they show.
  _pileCoachs = new QStackedWidget(coachs);
  _videCoachs = libelle::enveloppe(QStringLiteral("Aucun coach enregistré."), _pileCoachs, "discret");
  _videCoachs->setObjectName(QStringLiteral("aucunCoach"));
  _videCoachs->setAlignment(Qt::AlignCenter);
  _pileCoachs->addWidget(_videCoachs);
  _tableCoachs = tableSalle(_pileCoachs, "tableauCoachs",
                            {QStringLiteral("Nom"), QStringLiteral("Téléphone"), QStringLiteral("Spécialité"),
                             QStringLiteral("Sexe"), QStringLiteral("Embauché le"), QStringLiteral("Statut"),
                             QStringLiteral("Actions")});
  // Gives columns 0 to 5 their widths; column 6, which holds the action buttons, is left out of
  // the list.
  for (const auto& [col, w] : {std::pair{0, 180}, {1, 120}, {2, 130}, {3, 50}, {4, 110}, {5, 80}})
    _tableCoachs->setColumnWidth(col, w);
  _tableCoachs->verticalHeader()->setDefaultSectionSize(42);
  _pileCoachs->addWidget(_tableCoachs);
  auto* defileC = defilement::zone(_pileCoachs);
  auto* porteurC = new QWidget(defileC);
  porteurC->setObjectName(QStringLiteral("cartesCoachs"));
  // The bottom margin of 80 lets the last card scroll clear of the floating button, which lies
  // over the lower right corner of the page.
  _cartesCoachs = disposition::colonne(porteurC, {16, 8, 16, 80});
  defileC->setWidget(porteurC);
  _pileCoachs->addWidget(defileC);
  lc->addWidget(_pileCoachs, 1);
  _tab->addTab(coachs, QStringLiteral("Coachs"));

  // The attendance tab.
  auto* presences = new QWidget(_tab);
  auto* lp = disposition::colonne(presences, {16, 10, 16, 0});
  auto* banniere = surface::fond(presences, "panneau");
  auto* lb = new QHBoxLayout(banniere);
  lb->addWidget(libelle::enveloppe(
                    QStringLiteral("Scan du QR coach, QR salle (smartphone) ou pointage manuel."), banniere),
                1);
  auto* qrSalle =
      bouton::simple(QStringLiteral("▦  QR salle"), banniere, "secondaire", QStringLiteral("qrSalleCoach"));
  connect(qrSalle, &QPushButton::clicked, this, [this] { _showCoachWebQr(); });
  lb->addWidget(qrSalle);
  auto* manuel = bouton::simple(QStringLiteral("✚  Manuel"), banniere, "secondaire",
                                QStringLiteral("pointageManuelCoach"));
  connect(manuel, &QPushButton::clicked, this, [this] { _manualCheckin(); });
  lb->addWidget(manuel);
  lp->addWidget(banniere);
  auto* barreJour = _liste.barreJour(this, presences, coachsSalleScreen::kNoms, {}, coachsSalleScreen::kTache,
                                     [this](QDate d) { setJour(d); });
  auto* actualiser = coachsSalleScreen::boutonOutil(presences, "actualiserPresences", QStringLiteral("⟳"),
                                                    QStringLiteral("Actualiser"));
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_loadPresences(), coachsSalleScreen::kTache); });
  barreJour->addWidget(actualiser);
  lp->addLayout(barreJour);
  QStackedWidget* pilePresences = _liste.pile(
      presences, coachsSalleScreen::kNoms, QStringLiteral("Aucune présence coach ce jour."),
      {QStringLiteral("Coach"), QStringLiteral("Heure"), QStringLiteral("Jour"), QStringLiteral("Source")},
      {240}, QMargins(0, 8, 0, 80));
  lp->addWidget(pilePresences, 1);
  _tab->addTab(presences, QStringLiteral("Présences"));
  racine->addWidget(_tab, 1);

  // The button belongs to the page itself and to no layout, so placerFlottant has to set its place
  // and size by hand.
  _flottant = new QPushButton(this);
  _flottant->setObjectName(QStringLiteral("boutonFlottant"));
  _flottant->setProperty("role", "primaire");
  _flottant->setMinimumHeight(46);
  // The tab is read at the moment of the click, so one connection serves both uses: the form for a
  // new coach on tab 0, the scanner on the other.
  connect(_flottant, &QPushButton::clicked, this, [this] {
    if (_tab->currentIndex() == 0)
      _showCoachForm();
    else
      lancerTache(_scanCoach(), coachsSalleScreen::kTache);
  });
  // Connected only now because QTabWidget emits currentChanged when its first tab is added; an
  // earlier connection would have called placerFlottant while _flottant did not exist yet.
  connect(_tab, &QTabWidget::currentChanged, this, [this] { placerFlottant(); });
  clavier::retour(this);
  clavier::premierFocus(this, _recherche);
  // A first drawing with no rows puts both lists in their empty state before the first reply
  // arrives.
  dessinerCoachs();
  dessinerPresences();
  placerFlottant();
  lancerTache(_init(), coachsSalleScreen::kTache);
  // The same _init serves as first load and as the callback given here, so two runs can overlap.
  // The request numbers in _fetchCoachs and _loadPresences settle which reply counts.
  suiviReception::suivre(this, {QStringLiteral("coachs_salle"), QStringLiteral("presences_coach")},
                         [this] { return _init(); });
}

// Any source other than the two QR ones, an empty one included, reads as a manual entry. The
// values "manuel" and "qr_coach" are those this page itself passes to _addPresence.
QString CoachsSalleScreen::libelleSource(const QString& source) {
  if (source == QLatin1String("qr_coach")) return QStringLiteral("Scan QR coach (accueil)");
  if (source == QLatin1String("qr_web")) return QStringLiteral("Scan QR salle (smartphone)");
  return QStringLiteral("Pointage manuel");
}

QString CoachsSalleScreen::pageCheckin() {
  return ServeurClient::url(QStringLiteral("/meruva/mob/salle_checkin_coach.php")).toString();
}

// Without a branch name the label is built from the number: an idSuc of 3 gives "Succursale 3".
// The PDF documents use it in their heading.
QString CoachsSalleScreen::libelleSuccursale() const {
  return _c.nomSuccursale.isEmpty() ? QStringLiteral("Succursale ") + _c.idSuc : _c.nomSuccursale;
}

// Loads the two lists one after the other. A failed load of the coaches does not prevent that of
// the presences, because _fetchCoachs reports its own errors; only the page's destruction during
// the wait does.
QCoro::Task<> CoachsSalleScreen::_init() {
  QPointer<CoachsSalleScreen> self(this);
  co_await _fetchCoachs();
  if (self) co_await _loadPresences();
}

// Each call takes a new number from _demande and gives up if another call has started meanwhile.
// With loads 1 and 2 under way, _demande is 2: the reply to load 1 is dropped whenever it comes,
// and load 2 alone fills the list and ends the waiting state.
QCoro::Task<> CoachsSalleScreen::_fetchCoachs() {
  QPointer<CoachsSalleScreen> self(this);
  const quint64 demande = ++_demande;
  _loading = true;
  // Shows the progress bar at once; the rows already in _filtered stay on screen during the load.
  dessinerCoachs();
  Rows lignes;
  QString erreur;
  try {
    lignes = co_await SalleDonnees(_c).coachs();
  } catch (const std::exception& e) {
    // The error is only kept as text here and shown after the check below, so that an outdated
    // load fails without a message.
    erreur = texteErreur(e);
  }
  // self must be tested first, since _demande is a member and cannot be read once the page is
  // gone. An outdated load leaves _loading set, because the newer one is still running and will
  // clear it.
  if (!self || demande != _demande) co_return;
  _loading = false;
  // On failure _coachs keeps its previous rows, so the user goes on seeing the last list that
  // loaded rather than an empty one.
  if (!erreur.isEmpty())
    Avis::erreur(QStringLiteral("Erreur de chargement : ") + erreur, Avis::kDureeLongueMs, window());
  else
    _coachs = std::move(lignes);
  // Runs after a failure too: the redraw is what hides the progress bar, and it must come after
  // _loading is cleared. The search text still in the field is applied to the new rows.
  _applyFilter();
  Q_EMIT charge();
}

// Keeps the coaches whose name, telephone or speciality contains the trimmed search text, whatever
// the case, in the order of _coachs; an empty search keeps them all. Telephones are compared as
// stored, so "612" finds "0612345678" but not "06 12 34 56 78".
void CoachsSalleScreen::_applyFilter() {
  const QString q = _recherche->text().trimmed().toLower();
  _filtered.clear();
  for (const Row& c : _coachs)
    if (q.isEmpty() || enTexte::champ(c, "nom").toLower().contains(q) ||
        enTexte::champ(c, "telephone").toLower().contains(q) ||
        enTexte::champ(c, "specialite").toLower().contains(q))
      _filtered << c;
  dessinerCoachs();
}

// The object name is more than a label: eventFilter recognises a card by its "coach_" prefix and
// reads the coach's iu from the rest. The card is made without a parent and gets one when
// dessinerCoachs adds it to the layout.
QWidget* CoachsSalleScreen::carteCoach(const Row& c) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("coach_") + enTexte::champ(c, "iu"));
  carte->setCursor(Qt::PointingHandCursor);
  auto* l = disposition::ligne(carte, {14, 10, 8, 10});
  const QString nom = enTexte::champ(c, "nom");
  // The round badge shows the first letter of the name, or "?" when the name is empty. The radius
  // of 20 is half the fixed size of 40, which is what makes it a circle.
  auto* badge = libelle::enveloppe(nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(), carte);
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(
      QStringLiteral("background: %1; color: %2; border-radius: 20px; font-weight: bold; font-size: 17px;")
          .arg(theme::couleurs().accent.name(), theme::couleurs().surAccent.name()));
  l->addWidget(badge, 0, Qt::AlignTop);
  auto* textes = new QVBoxLayout;
  auto* ligneNom = new QHBoxLayout;
  auto* n = libelle::enveloppe(nom, carte);
  police::gras(n);
  ligneNom->addWidget(n);
  if (!coachsSalleScreen::actif(c)) {
    auto* inactif = libelle::enveloppe(QStringLiteral("Inactif"), carte, "discret");
    inactif->setObjectName(QStringLiteral("puceInactif"));
    inactif->setStyleSheet(
        QStringLiteral("border: 1px solid palette(mid); border-radius: 8px; padding: 1px 6px;"));
    ligneNom->addWidget(inactif);
  }
  ligneNom->addStretch(1);
  textes->addLayout(ligneNom);
  if (!enTexte::champ(c, "specialite").isEmpty())
    textes->addWidget(libelle::enveloppe(enTexte::champ(c, "specialite"), carte, "discret"));
  textes->addWidget(libelle::enveloppe(c.contains(QStringLiteral("telephone"))
                                           ? enTexte::champ(c, "telephone")
                                           : QStringLiteral("Sans téléphone"),
                                       carte, "discret"));
  l->addLayout(textes, 1);
  auto* menu = boutonMenu(carte, QStringLiteral("menuCoach"));
  auto* m = new QMenu(menu);
  // The menu actions hold their own copy of the row and a guarded pointer to the page. They
  // therefore depend neither on the card, which the next redraw replaces, nor on the position of
  // the coach in _filtered.
  QPointer<CoachsSalleScreen> self(this);
  m->addAction(QStringLiteral("Pointer présence"), this, [self, c] {
    if (self) lancerTache(self->_addPresence(c, QStringLiteral("manuel")), coachsSalleScreen::kTache);
  });
  m->addAction(QStringLiteral("QR du coach"), this, [self, c] {
    if (self) self->_showQr(c);
  });
  m->addAction(QStringLiteral("Modifier"), this, [self, c] {
    if (self) self->_showCoachForm(c);
  });
  m->addAction(QStringLiteral("Supprimer"), this, [self, c] {
    if (self) lancerTache(self->_deleteCoach(c), coachsSalleScreen::kTache);
  });
  m->setProperty("role", "suppression");
  menu->setMenu(m);
  menu->setPopupMode(QToolButton::InstantPopup);
  l->addWidget(menu, 0, Qt::AlignTop);
  return carte;
}

// Fills the table and the cards together from _filtered, whichever one is visible. That costs two
// sets of widgets, but lets resizeEvent switch between them by changing the page alone.
void CoachsSalleScreen::dessinerCoachs() {
  _progression->setVisible(_loading);
  // The message is blanked during a load, so that the page does not announce an absence of coaches
  // before the reply is known.
  _videCoachs->setText(_loading ? QString() : QStringLiteral("Aucun coach enregistré."));
  _tableCoachs->setRowCount(int(_filtered.size()));
  // The cards are created anew on each redraw, so the previous ones have to leave the layout first
  // or every coach would appear again.
  cadreRegistre::vider(_cartesCoachs);
  QPointer<CoachsSalleScreen> self(this);
  for (int i = 0; i < _filtered.size(); ++i) {
    // A copy, not a reference: the click handlers below keep it, while _filtered is cleared and
    // refilled at each search or load.
    const Row c = _filtered.at(i);
    // The cells follow the order of the column headings given in the constructor. Any sexe other
    // than "F" shows as M, the same reading as in the form.
    const QStringList cellules{
        enTexte::champ(c, "nom"),
        enTexte::champ(c, "telephone"),
        enTexte::champ(c, "specialite"),
        enTexte::champ(c, "sexe") == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("M"),
        enTexte::champ(c, "date_embauche"),
        coachsSalleScreen::actif(c) ? QStringLiteral("Actif") : QStringLiteral("Inactif")};
    for (int k = 0; k < cellules.size(); ++k) {
      auto* it = new QTableWidgetItem(cellules[k]);
      if (k == 0) {
        police::gras(it);
      }
      // Column 5 is the status, green-lit or dimmed by the same test that chose its text.
      if (k == 5)
        it->setForeground(coachsSalleScreen::actif(c) ? theme::couleurs().succes : theme::couleurs().discret);
      _tableCoachs->setItem(i, k, it);
    }
    auto* actions = new QWidget;
    auto* la = disposition::ligne(actions, {4, 2, 4, 2}, 2);
    // nom has two uses: it is the button's object name and the key the click handler compares to
    // choose the action, so renaming one here means changing the handler as well.
    const struct {
      const char* nom;
      const char* signe;
      const char* aide;
    } boutons[] = {{"pointer", "✔", "Pointer"},
                   {"qr", "▦", "QR"},
                   {"modifier", "✎", "Modifier"},
                   {"supprimer", "🗑", "Supprimer"}};
    for (const auto& b : boutons) {
      auto* t = coachsSalleScreen::boutonOutil(actions, b.nom, QString::fromUtf8(b.signe),
                                               QString::fromUtf8(b.aide));
      const QString quoi = QString::fromLatin1(b.nom);
      if (quoi == QLatin1String("supprimer"))
        t->setStyleSheet(QStringLiteral("color: %1;").arg(theme::couleurs().erreur.name()));
      connect(t, &QToolButton::clicked, this, [self, c, quoi] {
        if (!self) return;
        if (quoi == QLatin1String("pointer"))
          lancerTache(self->_addPresence(c, QStringLiteral("manuel")), coachsSalleScreen::kTache);
        if (quoi == QLatin1String("qr")) self->_showQr(c);
        if (quoi == QLatin1String("modifier")) self->_showCoachForm(c);
        if (quoi == QLatin1String("supprimer")) lancerTache(self->_deleteCoach(c), coachsSalleScreen::kTache);
      });
      la->addWidget(t);
    }
    la->addStretch(1);
    // The table takes ownership of the cell widget and deletes the one it replaces, so redrawing a
    // row does not pile up old buttons.
    _tableCoachs->setCellWidget(i, 6, actions);
    QWidget* carte = carteCoach(c);
    // Without the filter a tap on the card would do nothing, as the frame has no click signal
    // connected; eventFilter turns the release into a presence.
    carte->installEventFilter(this);
    _cartesCoachs->addWidget(carte);
  }
  _cartesCoachs->addStretch(1);
  // The empty page also appears when coaches exist but none matches the search.
  if (_filtered.isEmpty())
    _pileCoachs->setCurrentWidget(_videCoachs);
  else
    _pileCoachs->setCurrentIndex(modeTableau() ? 1 : 2);
}

// A presence without a coach name is shown as "Coach". The day goes along with the rows, so the
// heading and the list are refreshed in one call.
void CoachsSalleScreen::dessinerPresences() {
  QList<ListePresencesSalle::Ligne> lignes;
  for (const Row& p : _presences)
    lignes.append({enTexte::champOu(p, "nom_coach", QStringLiteral("Coach")),
                   enTexte::champ(p, "heure"),
                   enTexte::champ(p, "jour_semaine"),
                   libelleSource(enTexte::champ(p, "source")),
                   {}});
  _liste.dessiner(_jour, lignes, modeTableau());
}

// Sets the text before asking for the size, because the size hint depends on it. On a page of 400
// by 700 with a hint of 160 by 46, the button lands at x = 400 - 160 - 20 = 220 and y = 700 - 46 -
// 20 = 634. raise keeps it above the tabs.
void CoachsSalleScreen::placerFlottant() {
  _flottant->setText(_tab->currentIndex() == 0 ? QStringLiteral("✚  Nouveau coach")
                                               : QStringLiteral("⌗  Scanner un coach"));
  const QSize t = _flottant->sizeHint();
  _flottant->setGeometry(width() - t.width() - 20, height() - t.height() - 20, t.width(), t.height());
  _flottant->raise();
}

void CoachsSalleScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerFlottant();
  // The test for emptiness protects the message page: with no rows, choosing page 1 or 2 would
  // replace the message with a bare table or a blank area. The presences below follow the same
  // rule.
  if (!_filtered.isEmpty()) _pileCoachs->setCurrentIndex(modeTableau() ? 1 : 2);
  if (!_presences.isEmpty()) _liste.basculer(modeTableau());
}

bool CoachsSalleScreen::eventFilter(QObject* o, QEvent* e) {
  // A tap on a card, not on its menu, records the coach's presence by hand.
  if (e->type() == QEvent::MouseButtonRelease && o->objectName().startsWith(QLatin1String("coach_"))) {
    // "coach_" has 6 characters, so "coach_42" gives "42". The row is then looked up in _coachs,
    // the full list, and the release is consumed once a coach is found.
    const QString iu = o->objectName().mid(6);
    for (const Row& c : _coachs)
      if (enTexte::champ(c, "iu") == iu) {
        lancerTache(_addPresence(c, QStringLiteral("manuel")), coachsSalleScreen::kTache);
        return true;
      }
  }
  return QWidget::eventFilter(o, e);
}

// An empty row means a new coach; it changes the title, the button text, the blank salary and,
// later, the choice between adding and modifying in _saveCoach. The method returns as soon as the
// sheet is shown, and the rest happens in its handlers.
FeuilleSalle* CoachsSalleScreen::_showCoachForm(const Row& edit) {
  const bool nouveau = edit.isEmpty();
  auto* f = new FeuilleSalle(this, QStringLiteral("formulaireCoach"),
                             nouveau ? QStringLiteral("Nouveau coach") : QStringLiteral("Modifier le coach"));
  QVBoxLayout* corps = f->corps();
  QWidget* p = corps->parentWidget();
  const std::pair<QLineEdit*, QLineEdit*> identite = f->nomEtTelephone(edit);
  QLineEdit* nom = identite.first;
  QLineEdit* tel = identite.second;
  auto* ligne = new QHBoxLayout;
  auto* colSexe = new QVBoxLayout;
  auto* sexe = new QComboBox(p);
  sexe->setObjectName(QStringLiteral("sexe"));
  sexe->setAccessibleName(QStringLiteral("Sexe"));
  sexe->addItem(QStringLiteral("Homme"), QStringLiteral("M"));
  sexe->addItem(QStringLiteral("Femme"), QStringLiteral("F"));
  sexe->setCurrentIndex(enTexte::champ(edit, "sexe") == QLatin1String("F") ? 1 : 0);
  colSexe->addWidget(libelle::enveloppe(QStringLiteral("Sexe"), p));
  colSexe->addWidget(sexe);
  ligne->addLayout(colSexe, 1);
  auto* colDate = new QVBoxLayout;
  // A missing or unreadable date becomes today's. The stored format is used for reading here and
  // for writing back in the handler, while the button shows the display format.
  const QDate lue = QDate::fromString(enTexte::champ(edit, "date_embauche"), formatsDate::kJourStocke);
  // The date is shared because the picker changes it and the save handler reads it later, both
  // long after this method has returned.
  auto date = std::make_shared<QDate>(lue.isValid() ? lue : horloge::maintenant().date());
  auto* boutonDate =
      bouton::simple(date->toString(formatsDate::kJour), p, {}, QStringLiteral("dateEmbauche"));
  boutonDate->setAccessibleName(QStringLiteral("Embauché le"));
  QPointer<FeuilleSalle> feuille(f);
  connect(boutonDate, &QPushButton::clicked, f, [feuille, boutonDate, date] {
    // The coroutine takes what it needs as parameters and captures nothing. Parameters are copied
    // into its frame and last through the wait, whereas captures live in the lambda object, which
    // is gone once this statement ends.
    lancerTache(
        [](QPointer<FeuilleSalle> fe, QPushButton* b, std::shared_ptr<QDate> d) -> QCoro::Task<> {
          const std::optional<QDate> choisie = co_await dialogueDate::choisir(
              fe, QStringLiteral("Embauché le"), *d, QDate(2010, 1, 1), QDate(2100, 1, 1));
          // The sheet may have been closed while the date was being chosen; the button belongs to
          // it, so it must not be touched unless the sheet still exists. A cancelled choice leaves
          // the date unchanged.
          if (!fe || !choisie) co_return;
          *d = *choisie;
          b->setText(d->toString(formatsDate::kJour));
        }(feuille, boutonDate, date),
        coachsSalleScreen::kTache);
  });
  colDate->addWidget(libelle::enveloppe(QStringLiteral("Embauché le"), p));
  colDate->addWidget(boutonDate);
  ligne->addLayout(colDate, 1);
  corps->addLayout(ligne);
  const FeuilleSalle::ChoixOuAutre specialite = f->choixOuAutre(
      "specialite", kSpecialites, QStringLiteral("Choisir une spécialité"), QStringLiteral("Spécialité"),
      enTexte::champ(edit, "specialite"), "autreSpecialite", QStringLiteral("Préciser la spécialité"));
  QLineEdit* adresse = f->champ("adresse", enTexte::champ(edit, "adresse"));
  f->rangee(QStringLiteral("Adresse"), adresse);
  auto* ligneSalaire = new QHBoxLayout;
  auto* colSalaire = new QVBoxLayout;
  // The field stays blank for a new coach, while an existing salary is shown formatted;
  // erreurChamp::lireMontant turns the text back into a number when saving.
  QLineEdit* salaire = f->champ(
      "salaire",
      nouveau ? QString()
              : montants::formatFr(salleSport::montantValeur(edit.value(QStringLiteral("montant_salaire")))));
  salaire->setAccessibleName(QStringLiteral("Salaire mensuel"));
  salaire->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  colSalaire->addWidget(libelle::enveloppe(QStringLiteral("Salaire mensuel"), p));
  colSalaire->addWidget(salaire);
  ligneSalaire->addLayout(colSalaire, 2);
  auto* colDevise = new QVBoxLayout;
  auto* devise = new QComboBox(p);
  devise->setObjectName(QStringLiteral("devise"));
  devise->setAccessibleName(QStringLiteral("Devise"));
  devise->addItems(salleSport::kDevises);
  // Uses the coach's own currency, or the branch's when none is stored. The list is not editable,
  // so a currency absent from kDevises leaves the selection as it was.
  devise->setCurrentText(enTexte::champ(edit, "devise").isEmpty() ? _c.devise
                                                                  : enTexte::champ(edit, "devise"));
  colDevise->addWidget(libelle::enveloppe(QStringLiteral("Devise"), p));
  colDevise->addWidget(devise);
  ligneSalaire->addLayout(colDevise, 1);
  corps->addLayout(ligneSalaire);
  auto* actif = new QCheckBox(QStringLiteral("Coach actif"), p);
  actif->setObjectName(QStringLiteral("actif"));
  actif->setChecked(coachsSalleScreen::actif(edit));
  corps->addWidget(actif);
  auto* ok = bouton::simple(nouveau ? QStringLiteral("Ajouter") : QStringLiteral("Enregistrer"), p,
                            "primaire", QStringLiteral("enregistrerCoach"), 44);
  corps->addWidget(ok);
  QPointer<CoachsSalleScreen> self(this);
  // Capturing by value copies the row behind edit, which matters because that reference may no
  // longer be valid at the click. Each failed check returns before accept, leaving the sheet open
  // with what was typed.
  connect(ok, &QPushButton::clicked, f, [=] {
    if (!self) return;
    if (nom->text().trimmed().isEmpty()) {
      Avis::attention(QStringLiteral("Le nom est obligatoire."), 3000, f);
      return;
    }
    FicheCoachSalle fiche;
    fiche.nom = nom->text().trimmed();
    fiche.telephone = tel->text().trimmed();
    fiche.adresse = adresse->text().trimmed();
    fiche.sexe = sexe->currentData().toString();
    fiche.specialite = specialite.valeur();
    fiche.dateEmbauche = date->toString(formatsDate::kJourStocke);
    fiche.actif = actif->isChecked();
    QString refus;
    // An empty result means the text was refused, with the reason placed in refus. A salary of 0
    // is a result like any other, which is why the optional is tested and not the amount.
    const std::optional<double> montantSalaire =
        erreurChamp::lireMontant(salaire, QStringLiteral("Salaire mensuel"), &refus);
    if (!montantSalaire) {
      Avis::attention(refus, 4000, f);
      return;
    }
    fiche.salaire = *montantSalaire;
    fiche.devise = devise->currentText();
    // The fields have been read into fiche by now, so the sheet can close. The save belongs to the
    // page and not to the sheet, and its outcome is announced on the page's window.
    f->accept();
    lancerTache(self->_saveCoach(edit, fiche), coachsSalleScreen::kTache);
  });
  clavier::actionPrincipale(f, ok);
  clavier::premierFocus(f, nom);
  f->montrer();
  return f;
}

// Takes the row and the form by value, since the caller's copies may disappear during the waits.
// An empty row adds a coach; otherwise the iu of the row tells which one to modify.
QCoro::Task<> CoachsSalleScreen::_saveCoach(Row edit, FicheCoachSalle fiche) {
  QPointer<CoachsSalleScreen> self(this);
  try {
    if (edit.isEmpty())
      co_await SalleDonnees(_c).ajouterCoach(fiche);
    else
      co_await SalleDonnees(_c).modifierCoach(enTexte::champ(edit, "iu"), fiche);
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  if (!self) co_return;
  Avis::succes(edit.isEmpty() ? QStringLiteral("Coach ajouté.") : QStringLiteral("Coach modifié."), 3000,
               window());
  // The list is read back from the server rather than corrected locally, so it shows what was
  // really stored. After a failure this is skipped and the list stays as it was.
  co_await _fetchCoachs();
}

// Waits twice, for the answer and then for the server, and checks the page after each. Nothing is
// sent unless the user confirms.
QCoro::Task<> CoachsSalleScreen::_deleteCoach(Row coach) {
  QPointer<CoachsSalleScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerSuppressionCoach"), QStringLiteral("Supprimer"),
      QStringLiteral("Supprimer le coach ") + enTexte::champ(coach, "nom") + QStringLiteral(" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  try {
    co_await SalleDonnees(_c).supprimerCoach(enTexte::champ(coach, "iu"));
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  if (!self) co_return;
  Avis::succes(QStringLiteral("Coach supprimé."), 3000, window());
  co_await _fetchCoachs();
}

// Lists _coachs and not _filtered, so a search in progress does not shorten the report. With no
// coach loaded it gives a message instead of an empty document.
QCoro::Task<> CoachsSalleScreen::_reportCoachs() {
  if (_coachs.isEmpty()) {
    Avis::attention(QStringLiteral("Aucun coach à lister."), 3000, window());
    co_return;
  }
  QList<QStringList> lignes;
  int n = 0;
  // The six cells of each row must keep the order of the six columns declared below; the first is
  // a running number starting at 1.
  for (const Row& c : _coachs)
    lignes.append({QString::number(++n), enTexte::champ(c, "nom"), enTexte::champ(c, "telephone"),
                   enTexte::champ(c, "specialite"), enTexte::champ(c, "date_embauche"),
                   coachsSalleScreen::actif(c) ? QStringLiteral("Actif") : QStringLiteral("Inactif")});
  auto doc = rapportPdf::document(QStringLiteral("Liste des coachs"),
                                  QStringLiteral("MERUVA par Quovane  •  Page %1/%2"));
  doc->ajouterBloc(
      rapportPdf::barreTitre(_c.entreprise, libelleSuccursale(), QStringLiteral("Liste des coachs")));
  doc->ajouterBloc(rapportPdf::infos(
      {{QStringLiteral("Adresse"), _c.adresse},
       {QStringLiteral("Téléphone"), _c.telephone},
       {QStringLiteral("Édité le"), horloge::maintenant().date().toString(formatsDate::kJour)},
       {QStringLiteral("Total"), QString::number(lignes.size()) + QStringLiteral(" coach(s)")}}));
  doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("#"), false, 0.4},
                                        {QStringLiteral("Nom"), false, 2},
                                        {QStringLiteral("Téléphone"), false, 1.2},
                                        {QStringLiteral("Spécialité"), false, 1.3},
                                        {QStringLiteral("Embauché le"), false, 1.1},
                                        {QStringLiteral("Statut"), false, 0.8}},
                                       lignes));
  co_await proposerDocumentSalle(this, doc->produire(), QStringLiteral("coachs_liste"));
}

// Has its own counter, separate from that of the coaches, so reloading one list does not cancel
// the other. If the user moves from the 12th to the 13th and the reply for the 12th comes last,
// its number is outdated and it is dropped, which keeps the rows in step with _jour.
QCoro::Task<> CoachsSalleScreen::_loadPresences() {
  QPointer<CoachsSalleScreen> self(this);
  const quint64 demande = ++_demandePresences;
  Rows lignes;
  try {
    // Both bounds are the same date, which limits the request to a single day.
    lignes = co_await SalleDonnees(_c).presencesCoach(_jour, _jour);
  } catch (const std::exception& e) {
    if (self && demande == _demandePresences)
      Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    // Returning here keeps the previous rows; an outdated failure ends the same way, but without a
    // message.
    co_return;
  }
  if (!self || demande != _demandePresences) co_return;
  _presences = std::move(lignes);
  dessinerPresences();
}

// _jour has to change first, since both the drawing and the request read it. The new date shows at
// once, and the rows follow when the load ends.
void CoachsSalleScreen::setJour(const QDate& jour) {
  _jour = jour;
  dessinerPresences();
  lancerTache(_loadPresences(), coachsSalleScreen::kTache);
}

// Offers the full register, whatever the search field of the page holds. The entries follow the
// order of _coachs with none skipped, because the choice comes back as a position that is looked
// up in that list.
FeuilleSalle* CoachsSalleScreen::_manualCheckin() {
  QList<PersonneChoixSalle> personnes;
  for (const Row& c : _coachs) {
    const QString nom = enTexte::champ(c, "nom");
    // The second line of an entry is the speciality, or the telephone when there is none.
    const QString sous = enTexte::champ(c, "specialite").isEmpty() ? enTexte::champ(c, "telephone")
                                                                   : enTexte::champ(c, "specialite");
    personnes.append({QIcon(),
                      (nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper()) + QStringLiteral("   ") +
                          nom + QLatin1Char('\n') + QStringLiteral("      ") + sous,
                      nom + QLatin1Char('\n') + enTexte::champ(c, "telephone")});
  }
  QPointer<CoachsSalleScreen> self(this);
  return feuilleChoixSalle(
      this, {"pointerCoach", "rechercheCoach", "listeCoachs", "aucunCoachListe"},
      QStringLiteral("Pointer un coach"), personnes, QStringLiteral("Aucun coach."), [self](int i) {
        if (!self) return;
        const Row c = self->_coachs.value(i);
        lancerTache(self->_addPresence(c, QStringLiteral("manuel")), coachsSalleScreen::kTache);
      });
}

// Common end of the manual and scanned entries. pointerSalle is given the request together with
// the name and answers whether the presence was recorded; a refusal therefore causes no reload.
QCoro::Task<> CoachsSalleScreen::_addPresence(Row coach, QString source) {
  QPointer<CoachsSalleScreen> self(this);
  const bool pointe = co_await pointerSalle(this, enTexte::champ(coach, "nom"),
                                            SalleDonnees(_c).ajouterPresenceCoach(coach, source));
  // Reloads only when the list shows today. Someone looking at an earlier day keeps that day on
  // screen, and the new presence appears when they come back to today.
  if (self && pointe && _jour == horloge::maintenant().date()) co_await _loadPresences();
}

// Opens the scanner page and waits for the text it returns. Leaving it without a reading gives an
// empty text and ends quietly.
QCoro::Task<> CoachsSalleScreen::_scanCoach() {
  QPointer<CoachsSalleScreen> self(this);
  const QVariant lu =
      co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
  if (!self || lu.toString().isEmpty()) co_return;
  co_await _checkinScanne(lu.toString());
}

// Looks for the scanned text among the loaded coaches, passing the message meant for an unknown
// code. Without a match nothing is recorded; with one, the source "qr_coach" distinguishes the
// entry from a manual one.
QCoro::Task<> CoachsSalleScreen::_checkinScanne(QString texte) {
  const std::optional<Row> c =
      personneScanneeSalle(this, _coachs, texte, QStringLiteral("Aucun coach ne correspond à ce QR."));
  if (c) co_await _addPresence(*c, QStringLiteral("qr_coach"));
}

// The code is computed once and used for both the picture and the PDF, so the two always carry the
// same text. The dialog deletes itself on closing, so a caller must not keep the returned pointer
// beyond that.
QDialog* CoachsSalleScreen::_showQr(const Row& coach) {
  const QString code = coachsSalleScreen::codeBadge(coach), nom = enTexte::champ(coach, "nom");
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("badgeCoach"));
  d->setWindowTitle(nom);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(d);
  auto* t = libelle::enveloppe(nom, d, "titre");
  t->setAlignment(Qt::AlignCenter);
  l->addWidget(t);
  auto* qr = new CodeQrSalle(code, 210, 12, d);
  qr->setObjectName(QStringLiteral("codeBadge"));
  l->addWidget(qr, 0, Qt::AlignHCenter);
  auto* legende = libelle::enveloppe(QStringLiteral("QR du coach — à scanner pour enregistrer sa présence."),
                                     d, "discret");
  legende->setAlignment(Qt::AlignCenter);
  l->addWidget(legende);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, "discret", QStringLiteral("fermer"));
  connect(fermer, &QPushButton::clicked, d, &QDialog::reject);
  auto* pdf =
      bouton::simple(QStringLiteral("📄  PDF / Partager"), d, "primaire", QStringLiteral("pdfPartager"));
  QPointer<CoachsSalleScreen> self(this);
  // The dialog closes before the PDF is prepared. The handler holds copies of the code and the
  // name, so the document does not depend on the dialog any more.
  connect(pdf, &QPushButton::clicked, d, [d, self, code, nom] {
    d->accept();
    if (self) lancerTache(self->_shareQrPdf(code, nom), coachsSalleScreen::kTache);
  });
  boutons->addWidget(fermer);
  boutons->addWidget(pdf);
  l->addLayout(boutons);
  clavier::retour(d);
  poserVoile(d);
  // open shows the dialog and returns immediately, unlike exec, which is what allows the method to
  // hand it back to its caller.
  d->open();
  return d;
}

// Receives the code and the name by value, as the dialog that supplied them is already closing.
// The coach's name serves as the headline of the page.
QCoro::Task<> CoachsSalleScreen::_shareQrPdf(QString code, QString nom) {
  documentsSalle::PageQrSalle q;
  q.entreprise = _c.entreprise;
  q.succursale = libelleSuccursale();
  q.titreBande = QStringLiteral("QR du coach");
  q.adresse = _c.adresse;
  q.telephone = _c.telephone;
  q.accroche = nom;
  q.code = code;
  q.consigne = QStringLiteral("À scanner pour enregistrer la présence du coach.");
  q.pied = QStringLiteral("MERUVA par Quovane");
  co_await proposerDocumentSalle(this, documentsSalle::pdfPageQr(q), QStringLiteral("qr_coach"));
}

// Reached from the title bar and from the attendance tab. The dialog hands the address it shows to
// the callback, so the printed page carries the same one.
DialogueQrSalle* CoachsSalleScreen::_showCoachWebQr() {
  QPointer<CoachsSalleScreen> self(this);
  // No model letter and no time: the coaches' code does not change while it is shown.
  auto* d = new DialogueQrSalle(
      window(), pageCheckin(), _c.idm, _c.idSuc, {},
      [self](const QString& url) {
        if (self) lancerTache(self->_shareCoachWebQrPdf(url), coachsSalleScreen::kTache);
      },
      QStringLiteral("QR de pointage coach"));
  d->setLegende(QStringLiteral(
      "Le coach scanne ce QR avec son smartphone\npuis saisit son numéro pour enregistrer sa présence."));
  d->open();
  return d;
}

// Builds the same kind of page as _shareQrPdf, but sets its own sizes for the headline, the code
// and the instructions, where the badge page keeps the defaults.
QCoro::Task<> CoachsSalleScreen::_shareCoachWebQrPdf(QString url) {
  documentsSalle::PageQrSalle q;
  q.entreprise = _c.entreprise;
  q.succursale = libelleSuccursale();
  q.titreBande = QStringLiteral("Pointage des coachs");
  q.adresse = _c.adresse;
  q.telephone = _c.telephone;
  q.accroche = QStringLiteral("Scannez pour pointer votre présence");
  q.tailleAccroche = 18;
  q.code = url;
  q.cote = 320;
  q.consigne = QStringLiteral(
      "Coach : ouvrez l'appareil photo de votre smartphone, scannez ce QR, puis saisissez votre "
      "numéro de téléphone pour enregistrer votre présence du jour.");
  q.largeurConsigne = 380;
  q.pied = QStringLiteral("MERUVA par Quovane");
  co_await proposerDocumentSalle(this, documentsSalle::pdfPageQr(q), QStringLiteral("qr_pointage_coach"));
}

// Counts the presences of each coach and sorts by that count, highest first. Rows for A, B, A give
// A with 2 and B with 1. The sort is stable, so coaches with equal counts stay in the order in
// which they first appear; rows without iu_coach fall into one common group.
QList<CoachsSalleScreen::LigneAssiduite> CoachsSalleScreen::classer(const Rows& presences) {
  QList<LigneAssiduite> groupes;
  // Maps each iu to a position in groupes. A position stays right when the list grows, whereas a
  // pointer to an element could be invalidated by an append.
  QHash<QString, int> rang;
  for (const Row& p : presences) {
    const QString iu = enTexte::champ(p, "iu_coach");
    auto it = rang.find(iu);
    if (it == rang.end()) {
      it = rang.insert(iu, int(groupes.size()));
      // The name is taken from the first row met for the coach; later rows change only the count
      // and the last date.
      groupes.append({iu,
                      enTexte::champ(p, "nom_coach").isEmpty() ? QStringLiteral("Coach")
                                                               : enTexte::champ(p, "nom_coach"),
                      {},
                      0});
    }
    // The reference is taken after the possible append above, which could otherwise move the
    // element it refers to.
    LigneAssiduite& g = groupes[*it];
    ++g.nombre;
    // Dates are compared as text. With the year first this is also date order: "2024-03-10" wins
    // over "2024-03-09". The initial empty text loses to any date.
    g.derniere = std::max(g.derniere, enTexte::champ(p, "date_presence"));
  }
  std::stable_sort(groupes.begin(), groupes.end(),
                   [](const LigneAssiduite& a, const LigneAssiduite& b) { return a.nombre > b.nombre; });
  return groupes;
}

QCoro::Task<> CoachsSalleScreen::_reportPresencesCoach() {
  QPointer<CoachsSalleScreen> self(this);
  const QDate fin = horloge::maintenant().date();
  // The proposed period covers 30 days, both ends included: for 30 June, going back 29 days gives
  // 1 June. Cancelling returns no period and ends the report.
  const std::optional<std::pair<QDate, QDate>> periode =
      co_await dialogueDate::choisirPeriode(this, QStringLiteral("Période des présences"), QDate(2020, 1, 1),
                                            QDate(2100, 1, 1), QStringLiteral("OK"), {fin.addDays(-29), fin});
  if (!self || !periode) co_return;
  co_await _rapportPeriode(periode->first, periode->second);
}

// Kept apart from the choice of dates, so it can produce the report for any period it is given.
// The rows are fetched for this report only and leave _presences, and thus the list on screen,
// untouched.
QCoro::Task<> CoachsSalleScreen::_rapportPeriode(QDate debut, QDate fin) {
  QPointer<CoachsSalleScreen> self(this);
  Rows lignes;
  try {
    lignes = co_await SalleDonnees(_c).presencesCoach(debut, fin, 20000);
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  if (!self) co_return;
  const QList<LigneAssiduite> groupes = classer(lignes);
  // A period with no presence gives a message and no document.
  if (groupes.isEmpty()) {
    Avis::attention(QStringLiteral("Aucune présence coach sur la période."), 3000, window());
    co_return;
  }
  QList<QStringList> table;
  int total = 0;
  // The first column is the position after sorting, so coaches with equal counts still get
  // different numbers. As classer counts each row once, total equals the number of rows received.
  for (int i = 0; i < groupes.size(); ++i) {
    table.append(
        {QString::number(i + 1), groupes[i].nom, QString::number(groupes[i].nombre), groupes[i].derniere});
    total += groupes[i].nombre;
  }
  auto doc = rapportPdf::document(QStringLiteral("Présences des coachs"),
                                  QStringLiteral("MERUVA par Quovane  •  Page %1/%2"));
  doc->ajouterBloc(
      rapportPdf::barreTitre(_c.entreprise, libelleSuccursale(), QStringLiteral("Présences des coachs")));
  doc->ajouterBloc(rapportPdf::infos(
      {{QStringLiteral("Période"),
        debut.toString(formatsDate::kJour) + QStringLiteral("  →  ") + fin.toString(formatsDate::kJour)},
       {QStringLiteral("Adresse"), _c.adresse},
       {QStringLiteral("Téléphone"), _c.telephone},
       {QStringLiteral("Total présences"), QString::number(total)},
       {QStringLiteral("Coachs concernés"), QString::number(groupes.size())}}));
  doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("#"), false, 0.4},
                                        {QStringLiteral("Coach"), false, 2},
                                        {QStringLiteral("Présences"), false, 1},
                                        {QStringLiteral("Dernière présence"), false, 1.2}},
                                       table));
  co_await proposerDocumentSalle(this, doc->produire(), QStringLiteral("presences_coachs"));
}
