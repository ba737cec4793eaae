/*
 * Shows a pupil's path as a sheet rising from the bottom of the page, with one tab per school year
 * and one for the grand total. `ouvrir` loads the shared `Parcours`, `afficher` picks one of four
 * stacked pages and builds the tabs, and the attendance figures follow later into cards remembered
 * in `_blocsPresence`. The same `ouvrir` serves as the reload when data is received, so widgets
 * may be rebuilt and the year list replaced while the sheet is open. The export buttons build a
 * PDF and end in `offrir`, which writes a working copy and proposes it.
 */
#include "secteurs/ecole/parcours_eleve_ecole.h"
#include "secteurs/ecole/page_ecole.h"

#include <qcoro/qcorotimer.h>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/erreur.h"
#include "core/montants.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/rapport_genere.h"
#include "secteurs/ecole/parcours_eleve_pdf.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

using parcoursEleve::_AnneeParcours;
using parcoursEleve::_LigneFrais;

namespace parcoursEleveEcole {
namespace {

// Callers cast this card's layout to QVBoxLayout, so it has to remain a vertical column.
QFrame* nouvelleCarte(QWidget* parent) {
  auto* c = carte::cadre(parent);
  disposition::colonne(c, {14, 12, 14, 12}, 6);
  return c;
}

// Alpha 38 of 255 is about 15 % opacity: a pale wash of the colour that leaves text in the full
// colour readable on it.
QColor teinte(const QColor& c) {
  QColor t = c;
  t.setAlpha(38);
  return t;
}

// One colour serves twice, full for the text and at alpha 40 for the background, so a status needs
// no second shade.
QLabel* badge(const QString& texte, const QColor& couleur, QWidget* parent) {
  auto* b = libelle::enveloppe(texte, parent);
  b->setObjectName(QStringLiteral("badgeStatut"));
  b->setWordWrap(false);
  b->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,40); border-radius: 10px; "
                                  "padding: 3px 10px; font-weight: bold; }")
                       .arg(couleur.name())
                       .arg(couleur.red())
                       .arg(couleur.green())
                       .arg(couleur.blue()));
  return b;
}

// A balance in cents: red when something is owed, green otherwise.
QLabel* solde(double aPayer, double paye, QWidget* parent) {
  // Subtracting whole cents keeps binary fractions from leaving a tiny false debt. 150 due and
  // 100.5 paid give 15000 - 10050 = 4950 cents, shown in red; an exact or excess payment gives
  // zero or less, in green.
  const qint64 reste = montants::centimes(aPayer) - montants::centimes(paye);
  auto* l = libelle::enveloppe(montants::formatFixe(double(reste) / 100, 2), parent,
                               reste > 0 ? "erreur" : "succes");
  l->setAlignment(Qt::AlignCenter);
  return l;
}

// The stored words "no" and "inconnu" count as no value, like an empty field, so `_blocDetails`
// can leave the row out.
bool valeurUtile(const QString& v) {
  return !v.isEmpty() && v != QLatin1String("no") && v != QLatin1String("inconnu");
}
}  // namespace
}  // namespace parcoursEleveEcole

// Builds the fixed frame once: handle, titles, close button and the four state pages. The pupil
// row comes from the "apprenant" argument. The tabs are not made here, since `afficher` rebuilds
// them after each load.
ParcoursEleveSheet::ParcoursEleveSheet(const QVariantMap& args, QWidget* parent)
    : PageReponse(parent),
      _parcours(std::make_shared<parcoursEleve::Parcours>(args.value(QStringLiteral("apprenant")).toMap())) {
  setObjectName(QStringLiteral("showParcoursEleveSheet"));
  TermesSecteur::ensure();
  _feuille = surface::cadre(this, "feuille", QStringLiteral("feuilleParcours"));
  auto* l = disposition::colonne(_feuille, {16, 8, 16, 12}, 6);
  _poignee = surface::cadre(_feuille, "poignee", QStringLiteral("poigneeParcours"));
  _poignee->setFixedSize(48, 5);
  _poignee->setCursor(Qt::SizeVerCursor);
  _poignee->installEventFilter(this);
  l->addWidget(_poignee, 0, Qt::AlignHCenter);
  auto* entete = new QHBoxLayout;
  auto* titres = new QVBoxLayout;
  auto* titre = libelle::enveloppe(QStringLiteral("Parcours — ") + _parcours->nomComplet(), _feuille);
  titre->setAlignment(Qt::AlignCenter);
  titre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
  titres->addWidget(titre);
  auto* mat = libelle::enveloppe(QStringLiteral("Mat. ") + _parcours->matricule(), _feuille, "discret");
  mat->setAlignment(Qt::AlignCenter);
  titres->addWidget(mat);
  entete->addLayout(titres, 1);
  QToolButton* fermer = pageEcole::fermer(this, _feuille, QStringLiteral("fermerParcours"));
  entete->addWidget(fermer, 0, Qt::AlignTop);
  l->addLayout(entete);

  // The order of the addWidget calls matters: `afficher` selects by index, 0 for waiting, 1 for
  // the error, 2 for the tabs and 3 for the empty text.
  _etats = new QStackedWidget(_feuille);
  auto* attente = new QWidget(_etats);
  auto* la = new QVBoxLayout(attente);
  la->addStretch(1);
  la->addWidget(new Anneau(28, attente), 0, Qt::AlignCenter);
  la->addStretch(1);
  _etats->addWidget(attente);
  _texteErreur = libelle::enveloppe(QString(), _etats);
  _texteErreur->setObjectName(QStringLiteral("erreurParcours"));
  _texteErreur->setAlignment(Qt::AlignCenter);
  _etats->addWidget(_texteErreur);
  _onglets = new QTabWidget(_etats);
  _onglets->setObjectName(QStringLiteral("ongletsParcours"));
  _onglets->setUsesScrollButtons(true);
  _onglets->tabBar()->setExpanding(false);
  _onglets->setDocumentMode(true);
  _etats->addWidget(_onglets);
  _vide = libelle::enveloppe(QStringLiteral("Aucune inscription ni paiement enregistré pour cet ") +
                                 TermesSecteur::etudiantMin() + QLatin1Char('.'),
                             _etats, "discret");
  _vide->setObjectName(QStringLiteral("videParcours"));
  _vide->setAlignment(Qt::AlignCenter);
  _etats->addWidget(_vide);
  l->addWidget(_etats, 1);

  clavier::retour(this);
  clavier::premierFocus(this, fermer);
  // Shows the present state before the load starts, so the sheet has a page to display while
  // `ouvrir` waits on its reads.
  afficher();
  lancerTache(ouvrir(), QStringLiteral("Parcours"));
  // These names cover what the path is drawn from: years, classes, sections, options, fees,
  // calendar, enrolments, attendance and sales. A new source read by `Parcours` belongs in this
  // list too, or its changes would not be followed here.
  suiviReception::suivre(
      this,
      {QStringLiteral("anneescolaire"), QStringLiteral("classes"), QStringLiteral("fraisAutres"),
       QStringLiteral("horaires_classe"), QStringLiteral("inscriptions_ecole"),
       QStringLiteral("jours_feries"), QStringLiteral("optionsEcole"), QStringLiteral("presences_ecole"),
       QStringLiteral("sections"), QStringLiteral("vacances_ecole"), QStringLiteral("ventes")},
      [this] { return ouvrir(); });
}

ParcoursEleveSheet::~ParcoursEleveSheet() = default;

void ParcoursEleveSheet::setHauteurRelative(double h) {
  // The sheet keeps between half and 95 % of the page height, so a drag can neither close it nor
  // hide the dimmed strip above.
  _hauteur = std::clamp(h, 0.5, 0.95);
  resizeEvent(nullptr);
}

void ParcoursEleveSheet::resizeEvent(QResizeEvent* e) {
  // A null event means the call came from `setHauteurRelative`: there is nothing to forward, only
  // the geometry to redo.
  if (e) QWidget::resizeEvent(e);
  // The sheet is anchored to the bottom edge. On a page 800 high with a ratio of 0.75 it takes 600
  // and starts at y = 200.
  const int h = int(height() * _hauteur);
  _feuille->setGeometry(0, height() - h, width(), h);
}

void ParcoursEleveSheet::paintEvent(QPaintEvent*) {
  // The register stays behind: the space above the sheet is only dimmed.
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 90));
}

// Turns a drag on the handle into a new height ratio. `_yPoignee` holds the last pointer position,
// and a negative value means no drag is under way. The events are still passed on to the base
// class.
bool ParcoursEleveSheet::eventFilter(QObject* o, QEvent* e) {
  if (o == _poignee) {
    if (e->type() == QEvent::MouseButtonPress)
      _yPoignee = int(static_cast<QMouseEvent*>(e)->globalPosition().y());
    if (e->type() == QEvent::MouseMove && _yPoignee >= 0 && height() > 0) {
      const int y = int(static_cast<QMouseEvent*>(e)->globalPosition().y());
      // Moving up lowers y, which makes the difference positive and the sheet taller: 80 pixels up
      // on a page 800 high add 0.10. The reference then moves to the new position, so each event
      // adds only its own step.
      setHauteurRelative(_hauteur + double(_yPoignee - y) / height());
      _yPoignee = y;
    }
    if (e->type() == QEvent::MouseButtonRelease) _yPoignee = -1;
  }
  return PageReponse::eventFilter(o, e);
}

// Loads, shows, then completes with attendance; used for the first opening and for reloads. The
// sheet can be destroyed at any wait, so `self` is tested after each one before a member is
// touched, while the shared pointer `p` keeps the data alive for the running read.
QCoro::Task<> ParcoursEleveSheet::ouvrir() {
  QPointer<ParcoursEleveSheet> self(this);
  std::shared_ptr<parcoursEleve::Parcours> p = _parcours;
  QString erreur;
  try {
    co_await p->_charger();
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  _chargement = false;
  _erreur = erreur;
  afficher();
  // A null string means success, the same test as in `afficher`. After a failure there are no
  // fresh years to compute attendance for.
  if (!erreur.isNull()) co_return;
  // Figures after the tabs are on screen, so that the sheet opens without waiting for them.
  {
    QTimer tour;
    tour.setSingleShot(true);
    tour.start(0);
    co_await qCoro(tour).waitForTimeout();
  }
  if (!self) co_return;
  const QHash<QString, parcoursEleve::_StatsPresence> stats = co_await p->_calculerStats();
  if (!self) co_return;
  // The old figures stay in place until this point, so on a reload the new cards first show the
  // previous values instead of the waiting text.
  _stats = stats;
  _statsPretes = true;
  // Only the attendance cards are redrawn. Calling `afficher` again would rebuild the tabs and
  // throw the user back to the first one.
  for (auto it = _blocsPresence.cbegin(); it != _blocsPresence.cend(); ++it)
    remplirPresence(it.value(), it.key());
  Q_EMIT etatChange();
}

// Maps the state to a page, in order of priority: loading, error, years to show, nothing to show.
// Having years means rebuilding every tab from the current `Parcours`.
void ParcoursEleveSheet::afficher() {
  if (_chargement) {
    _etats->setCurrentIndex(0);
  } else if (!_erreur.isNull()) {
    _texteErreur->setText(QStringLiteral("Erreur : ") + _erreur);
    _etats->setCurrentIndex(1);
  } else if (!_parcours->annees().isEmpty()) {
    // QTabWidget::removeTab only detaches the page, so each one is deleted by hand; otherwise
    // every reload would leave the old views behind.
    while (_onglets->count() > 0) {
      QWidget* w = _onglets->widget(0);
      _onglets->removeTab(0);
      delete w;
    }
    // The cards it pointed to were just deleted with their tabs. `_blocPresence` fills it again
    // while the year views are built.
    _blocsPresence.clear();
    const auto enDefilement = [this](QWidget* vue) {
      auto* d = defilement::zone(_onglets);
      d->setWidget(vue);
      return d;
    };
    for (const _AnneeParcours& a : _parcours->annees()) _onglets->addTab(enDefilement(_vueAnnee(a)), a.annee);
    _onglets->addTab(enDefilement(_vueTotal()), QStringLiteral("TOTAL GÉNÉRAL"));
    // Tabs follow the order of `annees()`, so the first one is the most recent year.
    _onglets->setCurrentIndex(0);
    _etats->setCurrentIndex(2);
  } else {
    _etats->setCurrentIndex(3);
  }
  Q_EMIT etatChange();
}

QWidget* ParcoursEleveSheet::_vueAnnee(const _AnneeParcours& a) {
  auto* v = new QWidget;
  v->setObjectName(QStringLiteral("vueAnnee_") + a.annee);
  auto* l = disposition::colonne(v, {2, 10, 2, 10}, 10);
  l->addWidget(_enteteAnnee(a));
  l->addWidget(_tableauFrais(a.frais, a.baremeEnregistre));
  l->addWidget(_blocPresence(a));
  l->addWidget(_blocDetails(a));
  auto* exporter =
      new QPushButton(QStringLiteral("🖨  Exporter les frais ") + a.annee + QStringLiteral(" (PDF)"), v);
  exporter->setObjectName(QStringLiteral("exporterFraisAnnee"));
  exporter->setProperty("role", "secondaire");
  // The year's name is captured, not the entry itself: a reload replaces the list, and the click
  // then looks the year up in the current one. If it is gone, nothing is exported.
  const QString nom = a.annee;
  connect(exporter, &QPushButton::clicked, this, [this, nom] {
    for (const _AnneeParcours& x : _parcours->annees())
      if (x.annee == nom)
        lancerTache(
            [](QCoro::Task<QByteArray> t) -> QCoro::Task<> { co_await std::move(t); }(_exporterFrais(&x)),
            QStringLiteral("Frais de l'année"));
  });
  l->addWidget(exporter);
  l->addStretch(1);
  return v;
}

QWidget* ParcoursEleveSheet::_enteteAnnee(const _AnneeParcours& a) {
  QFrame* c = parcoursEleveEcole::nouvelleCarte(nullptr);
  c->setObjectName(QStringLiteral("enteteAnnee"));
  // The cast relies on the column layout set by `nouvelleCarte`.
  auto* l = static_cast<QVBoxLayout*>(c->layout());
  auto* ligne = new QHBoxLayout;
  auto* annee = libelle::enveloppe(a.annee, c);
  annee->setStyleSheet(QStringLiteral("font-weight: bold;"));
  ligne->addWidget(annee, 1);
  const parcoursEleve::StatutAffiche s = parcoursEleve::_statutAffiche(a, _parcours->anneeCourante());
  ligne->addWidget(parcoursEleveEcole::badge(s.texte, s.couleur, c));
  l->addLayout(ligne);
  l->addWidget(libelle::enveloppe(TermesSecteur::classe() + QStringLiteral(" : ") +
                                      parcoursEleve::_nomRef(_parcours->classes(), a.classe),
                                  c));
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Section : ") + parcoursEleve::_nomRef(_parcours->sections(), a.section), c));
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Option : ") + parcoursEleve::_nomRef(_parcours->options(), a.option), c));
  if (a.typeInscription == QLatin1String("nouveau"))
    l->addWidget(libelle::enveloppe(QStringLiteral("Nouvel inscrit cette année"), c, "discret"));
  return c;
}

// Lays out fee lines in a grid, then one bold total per currency. It serves both the year tabs and
// the grand total; `avecAnnees` adds the column counting the years, and `bareme` set to false adds
// the note on missing scales. With no lines it returns a single sentence and no grid.
QWidget* ParcoursEleveSheet::_tableauFrais(const QList<_LigneFrais>& lignes, bool bareme, bool avecAnnees) {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("tableauFrais"));
  auto* l = disposition::colonne(w, {});
  if (lignes.isEmpty()) {
    auto* t = libelle::enveloppe(QStringLiteral("Aucun frais pour cette période."), w, "discret");
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    return w;
  }
  auto* cadre = new QFrame(w);
  cadre->setObjectName(QStringLiteral("grilleFrais"));
  cadre->setStyleSheet(
      QStringLiteral("#grilleFrais { border: 1px solid palette(mid); border-radius: 6px; }"));
  auto* g = new QGridLayout(cadre);
  g->setContentsMargins(4, 4, 4, 4);
  g->setHorizontalSpacing(6);
  QStringList entetes{QStringLiteral("Libellé"), QStringLiteral("À payer"), QStringLiteral("Payé"),
                      QStringLiteral("Solde"), QStringLiteral("Devise")};
  if (avecAnnees) entetes << QStringLiteral("Années");
  // One stretch weight per column, the sixth used only with the years column. A further heading
  // needs its own weight, since the loop indexes this array by column.
  const int poids[] = {30, 20, 20, 20, 14, 12};
  for (int c = 0; c < entetes.size(); ++c) {
    auto* h = libelle::enveloppe(entetes.at(c), cadre, "sous-titre");
    h->setAlignment(Qt::AlignCenter);
    g->addWidget(h, 0, c);
    g->setColumnStretch(c, poids[c]);
  }
  const auto cellule = [cadre](const QString& t, const char* role = nullptr) {
    auto* x = libelle::enveloppe(t, cadre, role);
    x->setAlignment(Qt::AlignCenter);
    return x;
  };
  // Row 0 holds the headings; `r` carries on from the fee lines into the totals.
  int r = 1;
  for (const _LigneFrais& f : lignes) {
    g->addWidget(cellule(f.libelle), r, 0);
    g->addWidget(cellule(f.aPayer ? montants::formatFixe(*f.aPayer, 2) : QStringLiteral("—")), r, 1);
    g->addWidget(cellule(montants::formatFixe(f.paye, 2)), r, 2);
    // Without a due there is no balance to state, so the cell holds a dash. A due of 0 is
    // different: it is shown as an amount and its balance is computed.
    QLabel* s = f.aPayer ? parcoursEleveEcole::solde(*f.aPayer, f.paye, cadre)
                         : cellule(QStringLiteral("—"), "discret");
    s->setObjectName(QStringLiteral("soldeLigne"));
    g->addWidget(s, r, 3);
    g->addWidget(cellule(f.devise), r, 4);
    if (avecAnnees) g->addWidget(cellule(QString::number(f.annees)), r, 5);
    ++r;
  }
  // Currencies are not mixed, so a table in two currencies ends with two total rows. A line
  // without a currency goes under a plain "TOTAL".
  for (const parcoursEleve::TotalDevise& t : parcoursEleve::totauxParDevise(lignes)) {
    const QString libelle =
        t.devise.isEmpty() ? QStringLiteral("TOTAL") : QStringLiteral("TOTAL ") + t.devise;
    // The balance is already worked out by `cumul`, so it is passed as the due with 0 paid, only
    // to get the format and colour. It covers the lines with a due and can therefore differ from
    // the two cells before it: with 100/40 and no due/25, these read 100 and 65.
    QList<QLabel*> ligne{cellule(libelle), cellule(montants::formatFixe(t.aPayer, 2)),
                         cellule(montants::formatFixe(t.paye, 2)),
                         parcoursEleveEcole::solde(t.cumul.solde(), 0, cadre), cellule(t.devise)};
    ligne.at(0)->setObjectName(QStringLiteral("totalFrais"));
    for (int c = 0; c < ligne.size(); ++c) {
      ligne.at(c)->setStyleSheet(QStringLiteral("font-weight: bold;"));
      g->addWidget(ligne.at(c), r, c);
    }
    ++r;
  }
  l->addWidget(cadre);
  if (!bareme) {
    auto* note = libelle::enveloppe(
        QStringLiteral("Le barème de cette année n'a pas été enregistré : seuls les montants "
                       "réellement payés sont certains. Les frais actuels ne sont pas appliqués "
                       "rétroactivement, ils seraient faux."),
        w, "attention");
    note->setObjectName(QStringLiteral("noteBareme"));
    l->addWidget(note);
  }
  return w;
}

QWidget* ParcoursEleveSheet::_blocPresence(const _AnneeParcours& a) {
  QFrame* c = parcoursEleveEcole::nouvelleCarte(nullptr);
  c->setObjectName(QStringLiteral("blocPresence"));
  // Remembered by year so that `ouvrir` can fill the card when the figures arrive, without
  // rebuilding the tab.
  _blocsPresence.insert(a.annee, c);
  remplirPresence(c, a.annee);
  return c;
}

// Empties the card and redraws it from `_stats`, so it can run any number of times on the same
// card: once when the tab is built and again when the figures are ready.
void ParcoursEleveSheet::remplirPresence(QWidget* bloc, const QString& annee) {
  auto* l = static_cast<QVBoxLayout*>(bloc->layout());
  // Deleted at once: a card waiting for deletion would still be drawn under the new one.
  while (QLayoutItem* it = l->takeAt(0)) {
    // Deleting a layout does not delete the widgets it arranges, so the tiles and the badge row
    // are emptied first. One level is enough here, as the card's inner layouts hold only widgets
    // and a stretch, whose widget() is null.
    if (it->layout())
      while (QLayoutItem* sous = it->layout()->takeAt(0)) {
        delete sous->widget();
        delete sous;
      }
    delete it->widget();
    delete it;
  }
  auto* titre = libelle::enveloppe(QStringLiteral("🗓  Présence"), bloc);
  titre->setStyleSheet(QStringLiteral("font-weight: bold;"));
  l->addWidget(titre);
  // No entry means the figures are still being computed; an entry with 0 working days, tested
  // next, means the computation found no usable period or failed.
  if (!_stats.contains(annee)) {
    l->addWidget(libelle::enveloppe(QStringLiteral("Calcul en cours…"), bloc, "discret"));
    return;
  }
  const parcoursEleve::_StatsPresence s = _stats.value(annee);
  if (s.joursOuvres == 0) {
    l->addWidget(libelle::enveloppe(QStringLiteral("Aucune présence enregistrée pour cette ") +
                                        TermesSecteur::classeMin() + QStringLiteral(" cette ") +
                                        TermesSecteur::anneeScolaire().toLower() + QLatin1Char('.'),
                                    bloc, "discret"));
    return;
  }
  // Two by two tiles: days elapsed and presences above, absences and average lateness below. Each
  // shows its value in full colour on the pale `teinte` of the same colour.
  auto* tuiles = new QGridLayout;
  const auto tuile = [bloc](const QString& libelle, const QString& valeur, const QColor& couleur) {
    auto* t = new QFrame(bloc);
    t->setObjectName(QStringLiteral("tuile"));
    const QColor fond = parcoursEleveEcole::teinte(couleur);
    t->setStyleSheet(QStringLiteral("#tuile { background: rgba(%1,%2,%3,%4); border-radius: 10px; }")
                         .arg(fond.red())
                         .arg(fond.green())
                         .arg(fond.blue())
                         .arg(fond.alpha()));
    auto* lt = disposition::colonne(t, {8, 6, 8, 6});
    auto* v = libelle::enveloppe(valeur, t);
    v->setObjectName(QStringLiteral("valeurTuile"));
    v->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(couleur.name()));
    lt->addWidget(v);
    lt->addWidget(libelle::enveloppe(libelle, t, "discret"));
    return t;
  };
  tuiles->addWidget(
      tuile(QStringLiteral("Jours parcourus"), QString::number(s.joursOuvres), QColor(0x54, 0x6E, 0x7A)), 0,
      0);
  tuiles->addWidget(
      tuile(QStringLiteral("Présences"), QString::number(s.presences), theme::couleurs().succes), 0, 1);
  tuiles->addWidget(tuile(QStringLiteral("Absences"), QString::number(s.absences), theme::couleurs().erreur),
                    1, 0);
  tuiles->addWidget(tuile(QStringLiteral("Retard moyen"), parcoursEleve::_fmtDuree(s.retardMoyen),
                          theme::couleurs().attention),
                    1, 1);
  l->addLayout(tuiles);
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(libelle::enveloppe(QStringLiteral("Appréciation : "), bloc));
  auto* badge = parcoursEleveEcole::badge(s.appreciation, theme::accent(), bloc);
  badge->setObjectName(QStringLiteral("appreciation"));
  ligne->addWidget(badge);
  ligne->addStretch(1);
  l->addLayout(ligne);
  l->addWidget(libelle::enveloppe(QStringLiteral("Jours ouvrés selon la configuration horaire de la ") +
                                      TermesSecteur::classeMin() + QStringLiteral(", hors jours fériés."),
                                  bloc, "discret"));
}

// A folded card with the pupil's identity and the button for the year's form. The body is built at
// once and only hidden, so the toggle just changes visibility. Personal fields come from the pupil
// row and are the same in each tab; class, section and option come from the year `a`.
QWidget* ParcoursEleveSheet::_blocDetails(const _AnneeParcours& a) {
  QFrame* c = parcoursEleveEcole::nouvelleCarte(nullptr);
  c->setObjectName(QStringLiteral("blocDetails"));
  auto* l = static_cast<QVBoxLayout*>(c->layout());
  auto* bascule = bouton::simple(QStringLiteral("🪪  Détails de l'") + TermesSecteur::etudiantMin(), c,
                                 "lien", QStringLiteral("ouvrirDetails"));
  bascule->setCheckable(true);
  bascule->setStyleSheet(QStringLiteral("text-align: left; font-weight: bold;"));
  l->addWidget(bascule);
  auto* corps = new QWidget(c);
  corps->setObjectName(QStringLiteral("corpsDetails"));
  corps->hide();
  connect(bascule, &QPushButton::toggled, corps, &QWidget::setVisible);
  auto* lc = disposition::colonne(corps, {});
  const Row& e = _parcours->apprenant();
  // A key missing from the row gives an empty string, which `ligneDetail` then skips like any
  // other empty field.
  const auto t = [&e](const char* cle) { return e.value(QString::fromLatin1(cle)).toString(); };
  const auto ligneDetail = [corps](QVBoxLayout* cible, const QString& libelle, const QString& valeur,
                                   bool toujours) {
    // With `toujours`, the row stays even without a value: class, section and option are then
    // shown as "-", the text `_nomRef` gives for an empty code.
    if (!toujours && !parcoursEleveEcole::valeurUtile(valeur)) return;
    auto* h = new QHBoxLayout;
    auto* lib = libelle::enveloppe(libelle, corps, "discret");
    lib->setFixedWidth(130);
    h->addWidget(lib);
    h->addWidget(libelle::enveloppe(valeur, corps), 1);
    cible->addLayout(h);
  };
  auto* haut = new QHBoxLayout;
  auto* photo = new QLabel(corps);
  photo->setObjectName(QStringLiteral("photoDetails"));
  photo->setFixedSize(72, 72);
  photo->setAlignment(Qt::AlignCenter);
  QPixmap image;
  const QString locale = t("photo");
  // The local file is used only when the row has no photo_url; otherwise the placeholder is drawn,
  // as nothing is downloaded here. A file that fails to load leaves `image` null and ends in the
  // placeholder too.
  if (t("photo_url").isEmpty() && !locale.isEmpty() && locale != QLatin1String("no") && QFile::exists(locale))
    image.load(locale);
  if (!image.isNull()) {
    // Scaled to cover the square, not to fit inside it: a 200 x 100 photo becomes 144 x 72, and
    // the fixed label shows its middle part.
    photo->setPixmap(image.scaled(72, 72, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  } else {
    photo->setText(QStringLiteral("👤"));
    photo->setStyleSheet(QStringLiteral(
        "font-size: 40px; color: grey; border-radius: 36px; background: rgba(128,128,128,40);"));
  }
  haut->addWidget(photo, 0, Qt::AlignTop);
  auto* identite = new QVBoxLayout;
  ligneDetail(identite, QStringLiteral("Nom"), t("nom"), false);
  ligneDetail(identite, QStringLiteral("Post-nom"), t("postnom"), false);
  ligneDetail(identite, QStringLiteral("Prénom"), t("prenom"), false);
  ligneDetail(identite, QStringLiteral("Sexe"), t("sexe"), false);
  ligneDetail(identite, QStringLiteral("Matricule"), _parcours->matricule(), false);
  haut->addLayout(identite, 1);
  lc->addLayout(haut);
  auto* trait = new QFrame(corps);
  trait->setFrameShape(QFrame::HLine);
  trait->setProperty("role", "separateur");
  lc->addWidget(trait);
  ligneDetail(lc, QStringLiteral("Né(e) le"), t("date_naissance"), false);
  ligneDetail(lc, QStringLiteral("Lieu de naissance"), t("lieu_naissance"), false);
  ligneDetail(lc, QStringLiteral("École de provenance"), t("ecole_provenance"), false);
  ligneDetail(lc, TermesSecteur::classe(), parcoursEleve::_nomRef(_parcours->classes(), a.classe), true);
  ligneDetail(lc, QStringLiteral("Section"), parcoursEleve::_nomRef(_parcours->sections(), a.section), true);
  ligneDetail(lc, QStringLiteral("Option"), parcoursEleve::_nomRef(_parcours->options(), a.option), true);
  ligneDetail(lc, TermesSecteur::annee() + QStringLiteral(" d'entrée"), t("annee_entree"), false);
  ligneDetail(lc, QStringLiteral("Date d'entrée"), t("date_entree"), false);
  ligneDetail(lc, QStringLiteral("Père"), t("nom_pere"), false);
  ligneDetail(lc, QStringLiteral("Tél père"), t("tel_pere"), false);
  ligneDetail(lc, QStringLiteral("Mère"), t("nom_mere"), false);
  ligneDetail(lc, QStringLiteral("Tél mère"), t("tel_mere"), false);
  ligneDetail(lc, QStringLiteral("Tuteur"), t("tutaire"), false);
  ligneDetail(lc, QStringLiteral("Tél tuteur"), t("tel_tutaire"), false);
  ligneDetail(lc, QStringLiteral("Adresse"), t("adresse"), false);
  ligneDetail(lc, QStringLiteral("Email"), t("email"), false);
  auto* fiche =
      new QPushButton(QStringLiteral("📄  Générer la fiche ") + a.annee + QStringLiteral(" (PDF)"), corps);
  fiche->setObjectName(QStringLiteral("genererFiche"));
  fiche->setProperty("role", "primaire");
  // A copy, since the reference `a` points into a list that a reload replaces, while the button
  // may be pressed much later.
  const _AnneeParcours copie = a;
  connect(fiche, &QPushButton::clicked, this, [this, copie] {
    lancerTache(
        [](QCoro::Task<QByteArray> t) -> QCoro::Task<> { co_await std::move(t); }(_genererFiche(copie)),
        QStringLiteral("Fiche"));
  });
  lc->addWidget(fiche);
  l->addWidget(corps);
  return c;
}

// The last tab: the years covered, the fees summed over them by `_totalGeneral`, and the export of
// that total.
QWidget* ParcoursEleveSheet::_vueTotal() {
  auto* v = new QWidget;
  v->setObjectName(QStringLiteral("vueTotal"));
  auto* l = disposition::colonne(v, {2, 10, 2, 10}, 10);
  QFrame* c = parcoursEleveEcole::nouvelleCarte(v);
  auto* lc = static_cast<QVBoxLayout*>(c->layout());
  auto* titre = libelle::enveloppe(QStringLiteral("Total général"), c);
  titre->setStyleSheet(QStringLiteral("font-weight: bold;"));
  lc->addWidget(titre);
  QStringList noms;
  // Each listed year is counted, including those known only through payments, since they add to
  // the totals below.
  for (const _AnneeParcours& a : _parcours->annees()) noms << a.annee;
  auto* cumul =
      libelle::enveloppe(QStringLiteral("Cumul de ") + QString::number(noms.size()) + QLatin1Char(' ') +
                             TermesSecteur::anneeScolaire().toLower() + QStringLiteral("(s) : ") +
                             noms.join(QStringLiteral(", ")) + QLatin1Char('.'),
                         c);
  cumul->setObjectName(QStringLiteral("cumulAnnees"));
  lc->addWidget(cumul);
  lc->addWidget(libelle::enveloppe(
      QStringLiteral("Un frais qui n'existait pas une année donnée n'y est pas compté ; la colonne "
                     "« Années » indique combien d'années chaque frais totalise."),
      c, "discret"));
  l->addWidget(c);
  // The first true holds back the note on a missing scale, which speaks of a single year; the
  // second adds the years column the text above refers to.
  l->addWidget(_tableauFrais(parcoursEleve::_totalGeneral(_parcours->annees()), true, true));
  auto* exporter = bouton::simple(QStringLiteral("🖨  Exporter le total général (PDF)"), v, "secondaire",
                                  QStringLiteral("exporterTotal"));
  // A null year asks `_exporterFrais` for the grand total instead of one year.
  connect(exporter, &QPushButton::clicked, this, [this] {
    lancerTache(
        [](QCoro::Task<QByteArray> t) -> QCoro::Task<> { co_await std::move(t); }(_exporterFrais(nullptr)),
        QStringLiteral("Total général"));
  });
  l->addWidget(exporter);
  l->addStretch(1);
  return v;
}

// Built at once: nothing can close the sheet before it is offered.
QCoro::Task<QByteArray> ParcoursEleveSheet::_exporterFrais(const _AnneeParcours* annee) {
  QPointer<QDialog> attente = pageEcole::attenteDocument(this);
  QByteArray pdf;
  QString erreur;
  try {
    pdf = parcoursEleve::fraisPdf(*_parcours, annee);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // The pointer is null if the waiting dialog has been destroyed meanwhile. It is closed on
  // success and failure alike, before any message or proposal appears.
  if (attente) attente->accept();
  // The name is computed from `annee` before the wait begins, so the caller's pointer into the
  // year list is not read after a suspension.
  co_return co_await offrir(pdf, erreur, parcoursEleve::nomFrais(annee));
}

// Unlike the fee export, this one waits for the photo, during which the sheet may close or reload.
// Hence the year taken by value, the shared `p` and the guarded `self`.
QCoro::Task<QByteArray> ParcoursEleveSheet::_genererFiche(_AnneeParcours annee) {
  QPointer<ParcoursEleveSheet> self(this);
  std::shared_ptr<parcoursEleve::Parcours> p = _parcours;
  QPointer<QDialog> attente = pageEcole::attenteDocument(this);
  QByteArray pdf;
  QString erreur;
  try {
    const QByteArray photo = co_await parcoursEleve::lirePhoto(p->apprenant(), _delaiPhotoMs);
    pdf = parcoursEleve::fichePdf(*p, annee, photo);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (attente) attente->accept();
  // Tested after the dialog is closed, because that step needs no sheet. With the sheet gone there
  // is nowhere to offer the document, so an empty array is returned.
  if (!self) co_return QByteArray();
  co_return co_await offrir(pdf, erreur, parcoursEleve::nomFiche(p->matricule(), annee));
}

// Common end of both exports. A build error is shown and gives an empty array; otherwise the PDF
// bytes come back, even when the working copy could not be written, once the message is shown.
QCoro::Task<QByteArray> ParcoursEleveSheet::offrir(QByteArray pdf, QString erreur, QString nom) {
  if (!erreur.isNull()) {
    BarreMessage::montrer(this, QStringLiteral("Erreur : ") + erreur, 4000, theme::kRougeErreur);
    co_return QByteArray();
  }
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, nom);
  // An empty path is how a failed write is reported. There is then no file to propose, so the user
  // gets a message instead.
  if (copie.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Erreur : le document n'a pas pu être écrit."), 4000,
                          theme::kRougeErreur);
    co_return pdf;
  }
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, nom);
  co_return pdf;
}
