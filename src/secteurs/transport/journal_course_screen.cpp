/*
 * Shows the trips of a period with receipts, expenses and remainder per currency, and exports the
 * same list as a PDF. Choosing a period sets the wanted bounds, `_charger()` reads them, and
 * `afficher()` rebuilds the page from the resulting state: ring, error, empty notice or cards with
 * totals. The wanted bounds are kept apart from the loaded ones, so that caption, cards and PDF
 * all describe the last successful read. A generation counter lets only the latest of overlapping
 * reads apply.
 */
#include "secteurs/transport/journal_course_screen.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "secteurs/transport/preferences_transport.h"
#include "ui/anneau.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/liste_responsive.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace {
using JCS = JournalCoursesService;
}  // namespace

namespace journalCourseScreen {
namespace {
// Works on a copy of the label's font and sets it back; a `taille` of 0 keeps the current size.
// The same label is returned so that calls can be nested.
QLabel* gras(QLabel* l, int taille = 0) {
  QFont f = l->font();
  f.setBold(true);
  if (taille > 0) f.setPixelSize(taille);
  l->setFont(f);
  return l;
}

QString date(const QDate& d) { return d.toString(formatsDate::kJour); }

// A table of currency rows: the code, the receipts, the expenses in red, the remainder green or red.
void tableau(QGridLayout* g, const QStringList& titres,
             const QList<std::tuple<QString, double, double>>& lignes, bool toutGras, const char* petitRole) {
  for (int c = 0; c < titres.size(); ++c) {
    auto* t = libelle::simple(titres[c], nullptr, petitRole);
    t->setAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(t, 0, c);
  }
  // Row 0 holds the titles, so the amounts start at row 1.
  int r = 1;
  for (const auto& [devise, recette, depense] : lignes) {
    auto* d = libelle::simple(devise.isEmpty() ? QStringLiteral("—") : devise);
    auto* rc = libelle::simple(montants::formatFr(recette));
    auto* dp = libelle::simple(montants::formatFr(depense), nullptr, "erreur");
    const double reste = recette - depense;
    // The sign is tested on the `centimes` value, not on the raw double: 0.3 − (0.1 + 0.2) gives
    // about −5.6e-17, which a raw test would colour red. A remainder of zero counts as green.
    auto* rs = libelle::simple(montants::formatFr(reste), nullptr,
                               montants::centimes(reste) >= 0 ? "succes" : "erreur");
    rs->setObjectName(QStringLiteral("reste_") + devise);
    gras(rs);
    if (toutGras) {
      gras(d);
      gras(rc);
      gras(dp);
    }
    for (QLabel* l : {rc, dp, rs}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(d, r, 0);
    g->addWidget(rc, r, 1);
    g->addWidget(dp, r, 2);
    g->addWidget(rs, r, 3);
    ++r;
  }
  // The currency takes one share of the spare width and each amount two, so the three amount
  // columns grow alike.
  g->setColumnStretch(0, 1);
  for (int c = 1; c < 4; ++c) g->setColumnStretch(c, 2);
}

QFrame* pilule(bool cloturee) {
  auto* p = surface::cadre(nullptr, "etat");
  p->setProperty("genre", cloturee ? "succes" : "attention");
  auto* l = disposition::ligne(p, {10, 2, 10, 2});
  auto* t = libelle::simple(cloturee ? QStringLiteral("Clôturée") : QStringLiteral("En cours"), nullptr,
                            "etat-texte");
  t->setProperty("genre", cloturee ? "succes" : "attention");
  t->setObjectName(QStringLiteral("statutCourse"));
  l->addWidget(t);
  return p;
}
}  // namespace
}  // namespace journalCourseScreen

JournalCourseScreen::JournalCourseScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("JournalCourseScreen"));
  _appliquerPeriode(_cle);
  // The loaded bounds start equal to the wanted ones, because the caption is drawn from them
  // before the first read has ended.
  _debutCharge = _debut;
  _finCharge = _fin;
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Journal de course"), &droite));
  _boutonPdf = bouton::outil(QStringLiteral("📄"), QStringLiteral("Exporter en PDF"), this,
                             QStringLiteral("exporterPdf"), "retour");
  _boutonPdf->setAccessibleName(QStringLiteral("Exporter en PDF"));
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this,
                                   QStringLiteral("actualiser"), "retour");
  actualiser->setAccessibleName(QStringLiteral("Actualiser"));
  droite->addWidget(_boutonPdf);
  droite->addWidget(actualiser);
  connect(_boutonPdf, &QToolButton::clicked, this,
          [this] { lancerTache(_exporterPdf(), QStringLiteral("Exporter en PDF")); });
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_charger(), QStringLiteral("Journal de course")); });

  auto* colonne = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(colonne, {12, 12, 12, 16}, 10);
  auto* hotePuces = surface::fond(nullptr, "transparent");
  auto* puces = disposition::ligne(hotePuces, {}, 6);
  for (const auto& [cle, libelle] : {std::pair{"jour", "Aujourd'hui"}, std::pair{"semaine", "Cette semaine"},
                                     std::pair{"mois", "Ce mois"}, std::pair{"dates", "Entre deux dates"}}) {
    auto* b = new QPushButton(QString::fromUtf8(libelle));
    b->setObjectName(QStringLiteral("puce_") + QString::fromLatin1(cle));
    b->setProperty("role", "puce");
    b->setProperty("cle", QString::fromLatin1(cle));
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    const QString c = QString::fromLatin1(cle);
    // A click has already toggled the checkable chip when this runs. The chips are put back on the
    // period in force, so that cancelling the date picker leaves the right one checked; a
    // confirmed choice moves the mark in `afficher()`.
    connect(b, &QPushButton::clicked, this, [this, c] {
      for (QPushButton* p : _puces) p->setChecked(p->property("cle").toString() == _cle);
      lancerTache(_choisir(c), QStringLiteral("Journal de course"));
    });
    puces->addWidget(b);
    _puces << b;
  }
  puces->addStretch();
  // On a narrow window the chips scroll sideways rather than widen the page.
  auto* bande = new QScrollArea;
  bande->setObjectName(QStringLiteral("bandePeriodes"));
  bande->setWidget(hotePuces);
  bande->setWidgetResizable(true);
  bande->setFrameShape(QFrame::NoFrame);
  bande->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bande->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Measured once the chips are in the layout. Without a fixed height the scroll area could take
  // spare vertical space from the page.
  bande->setFixedHeight(hotePuces->sizeHint().height() + 4);
  bande->viewport()->setProperty("role", "transparent");
  bande->setProperty("role", "transparent");
  lc->addWidget(bande);
  _legende = libelle::simple(QString(), nullptr, "discret");
  _legende->setObjectName(QStringLiteral("legende"));
  lc->addWidget(_legende);
  _zone = disposition::colonne(10);
  lc->addLayout(_zone);
  lc->addStretch();
  auto* defile = defilement::zone(this, QStringLiteral("listeCourses"));
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defile->setWidget(new ListeResponsive(colonne));
  racine->addWidget(defile, 1);
  clavier::premierFocus(this, _puces.first());
  clavier::retour(this);

  // These must be filled before `_charger()` is called below: a QCoro task starts running at once,
  // and it passes them to the service.
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _enLigne = preferencesTransport::enLigne();
  _entreprise = p.texte(QStringLiteral("entreprise"));
  afficher();
  lancerTache(_charger(), QStringLiteral("Journal de course"));
  // Data received for one of these sources triggers a new read of the period in force; if a read
  // is already running, the generation counter drops the older one.
  suiviReception::suivre(
      this, {QStringLiteral("courses_transport"), QStringLiteral("depenses"), QStringLiteral("ventes")},
      [this] { return _charger(); });
}

// Sets only the wanted period; the loaded bounds follow once a read succeeds. The constructor
// passes `_cle` itself, so the last assignment may be a self-assignment, which QString accepts.
void JournalCourseScreen::_appliquerPeriode(const QString& cle) {
  const auto [debut, fin] = JCS::periode(cle, horloge::maintenant().date());
  _debut = debut;
  _fin = fin;
  _cle = cle;
}

QCoro::Task<> JournalCourseScreen::_charger() {
  // Each read takes its own number. If read 1 for the month is still waiting when read 2 for the
  // day starts, read 1 finds 1 ≠ 2 on its return and leaves without touching anything, the ring
  // included, since that now belongs to read 2.
  const int g = ++_generation;
  // Copied before the wait: `_debut` and `_fin` may change meanwhile, and the list must be stored
  // with the bounds it was read for.
  const QDate debut = _debut, fin = _fin;
  _chargement = true;
  _erreur.reset();
  afficher();
  QPointer<JournalCourseScreen> self(this);
  try {
    QList<CourseJournal> courses = co_await JCS::charger(_enLigne, _idm, _idSuc, debut, fin);
    // The screen may have been destroyed during the wait, so `self` has to be tested before
    // `_generation`, which is a member.
    if (!self || g != _generation) co_return;
    // List and bounds change together, and only on success. After a failure the previous trips and
    // their dates both stay.
    _courses = std::move(courses);
    _debutCharge = debut;
    _finCharge = fin;
  } catch (const std::exception& e) {
    if (!self || g != _generation) co_return;
    qInfo().noquote() << QStringLiteral("journal de course : ") + texteErreur(e);
    _erreur = texteErreur(e);
  }
  _chargement = false;
  afficher();
}

// The arguments are taken by value because the coroutine still uses them after the picker's wait,
// when a caller's references could be gone. Passing `intervalle` with the key `dates` skips the
// picker.
QCoro::Task<> JournalCourseScreen::_choisir(QString cle, std::optional<std::pair<QDate, QDate>> intervalle) {
  QPointer<JournalCourseScreen> self(this);
  if (cle == QLatin1String("dates")) {
    if (!intervalle) {
      // The latest date offered is 24 hours ahead: on the 10th at 15:00, the 11th can still be
      // picked.
      const QDate max = horloge::maintenant().addSecs(24 * 3600).date();
      // A week or month not over yet ends after the latest date: the picker opens clamped to it.
      const std::pair<QDate, QDate> courante{std::min(_debut, max), std::min(_fin, max)};
      intervalle = co_await dialogueDate::choisirPeriode(
          this, QStringLiteral("Entre deux dates"), QDate(2020, 1, 1), max, QStringLiteral("OK"), courante);
      if (!self) co_return;
    }
    // No interval means the picker was dismissed: bounds, key and list stay as they were, and
    // nothing is read.
    if (!intervalle) co_return;
    _debut = intervalle->first;
    _fin = intervalle->second;
    _cle = cle;
  } else {
    _appliquerPeriode(cle);
  }
  co_await _charger();
}

// Uses the loaded bounds, not the wanted ones, so during a read the caption still matches the
// trips held. The plural starts at two: "0 course", "1 course", "2 courses".
QString JournalCourseScreen::legende() const {
  const qsizetype n = _courses.size();
  return QStringLiteral("Du ") + journalCourseScreen::date(_debutCharge) + QStringLiteral(" au ") +
         journalCourseScreen::date(_finCharge) + QStringLiteral(" · ") + QString::number(n) +
         QStringLiteral(" course") + (n > 1 ? QStringLiteral("s") : QString());
}

void JournalCourseScreen::afficher() {
  for (QPushButton* p : _puces) p->setChecked(p->property("cle").toString() == _cle);
  _legende->setText(legende());
  _boutonPdf->setEnabled(!_courses.isEmpty());
  // `takeAt` hands the item over to the caller, so both the widget and its item are deleted here.
  // The widget goes first, as it is reached through the item.
  while (QLayoutItem* it = _zone->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  // While reading, the ring replaces cards and totals, but `_courses` is kept: the export button
  // stays enabled if an earlier read returned trips.
  if (_chargement) {
    auto* a = new Anneau(32);
    a->setObjectName(QStringLiteral("chargement"));
    _zone->addWidget(a, 0, Qt::AlignHCenter);
    return;
  }
  // Tested before the empty list, so that a failed first read shows its error rather than claiming
  // there were no trips.
  if (_erreur) {
    auto* e = libelle::simple(QStringLiteral("Erreur : ") + *_erreur, nullptr, "erreur");
    e->setObjectName(QStringLiteral("erreurJournal"));
    e->setWordWrap(true);
    _zone->addWidget(e);
  } else if (_courses.isEmpty()) {
    auto* v = libelle::simple(QStringLiteral("Aucune course sur cette période."), nullptr, "discret");
    v->setObjectName(QStringLiteral("aucuneCourse"));
    v->setAlignment(Qt::AlignCenter);
    _zone->addWidget(v);
  } else {
    // Built apart, then shown at once: the page is laid out once for all the cards.
    auto* cartes = surface::fond(nullptr, "transparent");
    auto* lc = disposition::colonne(cartes, {}, 10);
    for (const CourseJournal& c : _courses) lc->addWidget(_carteCourse(c));
    _zone->addWidget(cartes);
  }
  // Outside the branches above on purpose of state: after a failed refresh, the totals of the last
  // successful read still stand under the error message.
  if (!_courses.isEmpty()) _zone->addWidget(_piedTotaux());
}

// The card is built without a parent; the layout it is added to gives it one, and `afficher()`
// deletes it with the rest at the next rebuild.
QWidget* JournalCourseScreen::_carteCourse(const CourseJournal& c) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("course_") + c.numero);
  auto* l = disposition::colonne(carte, {14, 12, 14, 12}, 4);
  auto* tete = new QHBoxLayout;
  auto* titre = journalCourseScreen::gras(
      libelle::simple(c.destination.isEmpty() ? QStringLiteral("Course ") + c.numero : c.destination), 15);
  titre->setObjectName(QStringLiteral("titreCourse"));
  tete->addWidget(titre, 1);
  tete->addWidget(journalCourseScreen::pilule(c.cloturee()));
  l->addLayout(tete);
  QString chauffeur =
      QStringLiteral("Chauffeur : ") + (c.chauffeur.isEmpty() ? QStringLiteral("—") : c.chauffeur);
  if (!c.bus.isEmpty()) chauffeur += QStringLiteral(" · Véhicule : ") + c.bus;
  l->addWidget(libelle::simple(chauffeur, nullptr, "discret"));
  l->addWidget(libelle::simple(QStringLiteral("Départ : ") + JCS::_fmtDt(c.dateDepart) +
                                   QStringLiteral("   Retour : ") +
                                   (c.dateRetour.isEmpty() ? QStringLiteral("—") : JCS::_fmtDt(c.dateRetour)),
                               nullptr, "discret"));
  // A return reading of 0 or less is shown as a dash, and the distance is added only when
  // positive, so a trip still on the road shows neither.
  QString km = QStringLiteral("Km départ : ") + montants::formatQuantiteFr(c.kmDepart) +
               QStringLiteral("   Km retour : ") +
               (c.kmRetour > 0 ? montants::formatQuantiteFr(c.kmRetour) : QStringLiteral("—"));
  if (c.distance() > 0)
    km += QStringLiteral("   Distance : ") + montants::formatQuantiteFr(c.distance()) + QStringLiteral(" km");
  auto* lk = libelle::simple(km, nullptr, "discret");
  lk->setObjectName(QStringLiteral("kmCourse"));
  l->addWidget(lk);
  auto* sep = surface::cadre(nullptr, "separateur");
  sep->setFrameShape(QFrame::HLine);
  l->addWidget(sep);
  const QStringList devises = c.devises();
  // Without any currency the notice takes the table's place and the card ends here.
  if (devises.isEmpty()) {
    auto* v = libelle::simple(QStringLiteral("Aucune recette ni dépense enregistrée."), nullptr, "discret");
    v->setObjectName(QStringLiteral("sansMontants"));
    l->addWidget(v);
    return carte;
  }
  QList<std::tuple<QString, double, double>> lignes;
  // `value` gives 0 for a currency absent from one side: 5,000 of expenses with no receipts gives
  // a remainder of −5,000, in red.
  for (const QString& d : devises) lignes.append({d, c.recettes.value(d), c.depenses.value(d)});
  auto* g = new QGridLayout;
  g->setHorizontalSpacing(12);
  journalCourseScreen::tableau(g,
                               {QStringLiteral("Devise"), QStringLiteral("Recette"),
                                QStringLiteral("Dépenses"), QStringLiteral("Reste")},
                               lignes, false, "petit");
  l->addLayout(g);
  return carte;
}

QWidget* JournalCourseScreen::_piedTotaux() {
  auto* pied = carte::cadre(nullptr, QStringLiteral("totauxPeriode"));
  auto* l = disposition::colonne(pied, {14, 12, 14, 12});
  l->addWidget(libelle::simple(QStringLiteral("TOTAUX DE LA PÉRIODE"), nullptr, "sous-titre"));
  QList<std::tuple<QString, double, double>> lignes;
  // Summed per currency, never across them; the map iterates by key, so the rows come out in order
  // of currency code.
  const QMap<QString, TotauxJournal> t = JCS::_totaux(_courses);
  for (auto it = t.begin(); it != t.end(); ++it)
    lignes.append({it.key(), it.value().recettes, it.value().depenses});
  auto* g = new QGridLayout;
  g->setHorizontalSpacing(12);
  journalCourseScreen::tableau(g,
                               {QStringLiteral("Devise"), QStringLiteral("Chiffre d'affaires"),
                                QStringLiteral("Total dépenses"), QStringLiteral("Reste")},
                               lignes, true, "petit");
  l->addLayout(g);
  return pied;
}

// The PDF is built from the trips in memory with the bounds they were loaded for, without a new
// read. It is first written as a working copy, and the user then chooses what to do with that
// copy.
QCoro::Task<> JournalCourseScreen::_exporterPdf() {
  if (_courses.isEmpty()) co_return;
  QPointer<JournalCourseScreen> self(this);
  QString copie;
  try {
    const QByteArray pdf = JCS::pdf(_courses, _entreprise, _debutCharge, _finCharge, horloge::maintenant());
    copie = rapportGenere::ecrireCopieTravail(pdf, QStringLiteral("journal_course"));
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("journal de course (PDF) : ") + texteErreur(e);
    // A failure to build or write the PDF is only logged, and the dialogue is not opened.
    co_return;
  }
  // An empty path means there is no copy to offer, so the export stops without a message.
  if (copie.isEmpty() || !self) co_return;
  rapportGenere::Options o;
  o.titre = QStringLiteral("Journal généré");
  o.texte = QStringLiteral("Que voulez-vous faire ?");
  o.boutons = {rapportGenere::Afficher, rapportGenere::Partager, rapportGenere::Sauvegarder};
  // Captures nothing, so it does not depend on the screen still existing; the path of the copy
  // comes in as its argument.
  o.sauvegarde = [](const QString& c) {
    return rapportGenere::sauvegarder(c, QStringLiteral("journal_course"));
  };
  co_await rapportGenere::proposer(self.data(), copie, o);
}
