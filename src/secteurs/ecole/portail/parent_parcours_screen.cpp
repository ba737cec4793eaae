/*
 * Shows one pupil's school years as folding cards, with the school's holidays above them, and
 * works out the attendance figures on the device. _load fetches the whole record in one request,
 * stores it in the members and calls redessiner, which rebuilds the view from them as a waiting
 * indicator, an error page or the cards. Each year card takes its figures from calculer, fed with
 * the stored calendar and attendance rows. A change to _loading or _message shows only once
 * redessiner has run, and _demande lets only the newest request write its result.
 */
#include "secteurs/ecole/portail/parent_parcours_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>

#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "secteurs/ecole/portail/suivi_paiement_frais.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
QLabel* grasParcours(const QString& t, const char* nom = nullptr) {
  auto* l = portailVues::texte(t, nom);
  police::gras(l);
  return l;
}

// A missing key or a null gives an empty text, so callers test isEmpty() instead of looking for
// the key. A number comes out as its digits, so a field sent as 1 or as "1" compares the same.
QString txtParcours(const Row& r, const char* cle) { return r.value(QString::fromLatin1(cle)).toString(); }

// The tint is the text colour at 12% opacity: #F44336 gives the background rgba(244,67,54,0.12).
// Wrapping is turned off so that the chip stays on one line.
QLabel* _chip(const QString& texte, QColor c, const char* nom) {
  auto* l = portailVues::texte(texte, nom);
  l->setWordWrap(false);
  l->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,0.12); border-radius: 9px; "
                                  "padding: 2px 9px; font-size: 11px; font-weight: 600;")
                       .arg(c.name())
                       .arg(c.red())
                       .arg(c.green())
                       .arg(c.blue()));
  return l;
}

QWidget* _stat(const QString& legende, const QString& valeur, QColor c, const char* nom) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {});
  auto* v = grasParcours(valeur, nom);
  QFont f = v->font();
  f.setPixelSize(20);
  v->setFont(f);
  v->setAlignment(Qt::AlignCenter);
  v->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
  l->addWidget(v);
  auto* t = portailVues::texte(legende, nullptr, "discret");
  t->setAlignment(Qt::AlignCenter);
  l->addWidget(t);
  return w;
}

// A card whose body opens and closes under its heading.
QFrame* carteRepliableParcours(const char* nom, QWidget* tete, QWidget* corps, bool ouverte) {
  auto* carte = carte::cadre(nullptr, QString::fromLatin1(nom));
  auto* l = disposition::colonne(carte, {14, 10, 14, 12});
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(tete, 1);
  auto* bascule = new QPushButton(ouverte ? QStringLiteral("▴") : QStringLiteral("▾"));
  bascule->setObjectName(QStringLiteral("bascule"));
  bascule->setProperty("role", "discret");
  bascule->setCheckable(true);
  bascule->setChecked(ouverte);
  bascule->setAutoDefault(false);
  bascule->setToolTip(QStringLiteral("Afficher ou masquer le détail"));
  ligne->addWidget(bascule, 0, Qt::AlignTop);
  l->addLayout(ligne);
  l->addWidget(corps);
  // Set only after the body has gone into the card's layout: showing a widget that has no parent
  // would open it as a window of its own.
  corps->setVisible(ouverte);
  // The body is the context object, so the connection ends with it. It is made after setChecked,
  // which is why the starting state is applied by hand above.
  QObject::connect(bascule, &QPushButton::toggled, corps, [bascule, corps](bool oui) {
    corps->setVisible(oui);
    bascule->setText(oui ? QStringLiteral("▴") : QStringLiteral("▾"));
  });
  return carte;
}

// A key that is absent or holds no array counts as an empty list, not as an error. One entry that
// is not an object empties the list and raises the flag; the flag is never lowered here, so
// several calls can share it and be checked once at the end.
Rows listeParcours(const QJsonObject& o, const char* cle, bool* illisible) {
  Rows r;
  const QJsonValue v = o.value(QString::fromLatin1(cle));
  if (!v.isArray()) return r;
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isObject()) {
      *illisible = true;
      return {};
    }
    r.append(e.toObject().toVariantMap());
  }
  return r;
}

// The choice is made when a widget is built and then baked into its style sheet, so a theme change
// needs a full redraw to take effect.
QColor teinteParcours(QColor clair, QColor sombre) { return theme::estSombre() ? sombre : clair; }
}  // namespace

// _corps must be set before the redessiner call at the end, which adds the view to its layout.
// That first draw shows the waiting indicator, because _loading starts out true.
ParentParcoursScreen::ParentParcoursScreen(const QString& telephone, const QString& idm, const QString& ecole,
                                           const QJsonObject& enfant, QWidget* parent)
    : QWidget(parent), _telephone(telephone), _idm(idm), _ecole(ecole), _enfant(enfant) {
  setObjectName(QStringLiteral("ParentParcoursScreen"));
  QHBoxLayout* droite = nullptr;
  _corps = portailVues::page(this, QStringLiteral("Parcours de l'élève"), 30, &droite);
  auto* rafraichir = portailVues::boutonRafraichir(this, droite);
  connect(rafraichir, &QAbstractButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("parcours")); });
  portailVues::auPremierAffichage(this, [this] { lancerTache(_load(), QStringLiteral("parcours")); });
  // Colours are fixed at build time, so the view is built again. The cards then fall back to their
  // default state, with only the first year open.
  portailVues::suivreTheme(this, [this] { redessiner(); });
  clavier::retour(this);
  redessiner();
}

// Runs up to the co_await at once, so the waiting indicator is up before the caller gets control
// back. A failure ends in _message, which makes redessiner show the error page with its retry
// button.
QCoro::Task<> ParentParcoursScreen::_load() {
  QPointer<ParentParcoursScreen> self(this);
  // Numbers this request. If a refresh starts while request 1 is pending, _demande becomes 2; the
  // reply to 1 is then dropped and the page keeps waiting for the reply to 2.
  const quint64 demande = ++_demande;
  _loading = true;
  _message.clear();
  redessiner();
  const ReponsePortail r = co_await PortailParentClient::connecte(
      QStringLiteral("get_parcours_enfant"), _telephone,
      portail::champs(QStringLiteral("idm"), _idm, QStringLiteral("matricule"),
                      portail::texte(_enfant, QStringLiteral("matricule"))),
      PortailParentClient::delaiDe(QStringLiteral("get_parcours_enfant")));
  // The page may have been destroyed during the wait, so self is tested first: reading _demande
  // through a dead object would be undefined behaviour.
  if (!self || demande != _demande) co_return;
  if (r.succes()) {
    // The lists are read into locals and copied to the members only if all of them are readable,
    // so a bad reply never leaves new attendance rows beside an old calendar.
    bool illisible = false;
    Rows inscriptions = listeParcours(r.objet, "inscriptions", &illisible);
    Rows presences = listeParcours(r.objet, "presences", &illisible);
    Rows horaires = listeParcours(r.objet, "horaires", &illisible);
    Rows feries = listeParcours(r.objet, "feries", &illisible);
    Rows vacances = listeParcours(r.objet, "vacances", &illisible);
    Rows annees = listeParcours(r.objet, "annees", &illisible);
    if (illisible) {
      _message = QStringLiteral("Connexion impossible.");
    } else {
      _inscriptions = inscriptions;
      _presences = presences;
      _fraisResume = r.objet.value(QStringLiteral("frais_resume")).toObject();
      _calendrier = PresenceConfig(horaires, feries, vacances, annees);
    }
  } else {
    _message = r.messageEchec();
  }
  _loading = false;
  redessiner();
}

// Turns a clock time into minutes since midnight: "07:45" gives 7 * 60 + 45 = 465. Seconds are
// ignored, so "07:45:30" gives 465 too. Text without a colon, or with a part that is not a number,
// gives nullopt, which callers must keep apart from midnight's 0.
std::optional<int> ParentParcoursScreen::_hm(const QString& texte) {
  const QStringList parties = texte.trimmed().split(QLatin1Char(':'));
  if (parties.size() < 2) return std::nullopt;
  bool okH = false, okM = false;
  const int h = parties[0].toInt(&okH), m = parties[1].toInt(&okM);
  if (!okH || !okM) return std::nullopt;
  return h * 60 + m;
}

// From 15 March to 20 June gives 3 months and 5 days. An invalid end, or one that is today or
// past, gives {0, 0}. Each step adds months to the starting day itself, not to the previous
// result, so a short month doesn't shift the later ones: 31 January plus two months is 31 March,
// not the 28th.
std::pair<int, int> ParentParcoursScreen::_resteCalendaire(const QDateTime& maintenant, const QDate& fin) {
  const QDate jour = maintenant.date();
  if (!fin.isValid() || fin <= jour) return {0, 0};
  // Whole months first, then the days past the last of them (31 January to 1 March: 1 month, 1 day).
  int mois = 0;
  while (jour.addMonths(mois + 1) <= fin) ++mois;
  return {mois, int(jour.addMonths(mois).daysTo(fin))};
}

// Works on the exact wording that calculer writes, so a mention reworded there must be changed
// here too. Whatever matches none of the tests comes out green.
QColor ParentParcoursScreen::_mentionColor(const QString& mention) {
  if (mention.contains(QStringLiteral("Irrégulier"))) return QColor(0xF4, 0x43, 0x36);
  if (mention.contains(QStringLiteral("Assez"))) return QColor(0xFF, 0x98, 0x00);
  if (mention == QStringLiteral("—")) return QColor(0x9E, 0x9E, 0x9E);
  return QColor(0x4C, 0xAF, 0x50);
}

// The keys are tried in this order and the first non-empty text wins. With none, the result is
// empty and the callers leave out the dash before the label.
QString ParentParcoursScreen::_libFerieVac(const Row& r) {
  for (const char* cle : {"libelle", "motif", "nom", "description", "intitule"}) {
    const QString t = txtParcours(r, cle);
    if (!t.isEmpty()) return t;
  }
  return {};
}

// Supplies the current time; calculer takes it as a parameter and reads no member, so its result
// depends on its arguments alone.
_StatsAnnee ParentParcoursScreen::_stats(const QString& annee, const QString& classe) const {
  return calculer(_calendrier, _presences, annee, classe, horloge::maintenant());
}

// Settles the year's bounds, counts attendance and lateness up to today, then derives the
// absences, the time left and the mention. Every early return leaves a usable result, with the
// struct's defaults in whatever was not reached.
_StatsAnnee ParentParcoursScreen::calculer(const PresenceConfig& cal, const Rows& presences,
                                           const QString& annee, const QString& classe,
                                           const QDateTime& maintenant) {
  _StatsAnnee s;
  const auto [debutAnnee, finAnnee] = cal.bornesAnnee(annee);
  std::optional<QDate> debut = debutAnnee, fin = finAnnee;
  // A bound that the calendar lacks is replaced by the earliest or latest dated attendance row. A
  // bound it does give is kept.
  if (!debut || !fin) {
    std::optional<QDate> premiere, derniere;
    for (const Row& p : presences) {
      // Keeps the first ten characters, so a value such as "2024-10-07 07:45:00" still reads as a
      // date.
      const QDate d = QDate::fromString(txtParcours(p, "date_presence").left(10), Qt::ISODate);
      if (!d.isValid()) continue;
      if (!premiere || d < *premiere) premiere = d;
      if (!derniere || d > *derniere) derniere = d;
    }
    if (!debut) debut = premiere;
    if (!fin) fin = derniere;
  }
  // Judged on the calendar's own bounds, not on the replacements. Bounds guessed from attendance
  // still allow counting, but the card then shows no progress, since the last recorded day says
  // nothing about when the year ends.
  s.bornesConnues = debutAnnee.has_value() && finAnnee.has_value();
  // No calendar bounds and no dated row: the figures stay at 0 and the mention stays a dash.
  if (!debut || !fin) {
    s.bornesConnues = false;
    return s;
  }
  const QDate aujourdhui = maintenant.date();
  // The count stops at today or at the year's end, whichever comes first, and never before the
  // start. For a year that has not begun it stops on the first day, so the range can't run
  // backwards.
  QDate compte = aujourdhui < *fin ? aujourdhui : *fin;
  if (compte < *debut) compte = *debut;
  const std::optional<Row> profil = cal.profilPourClasse(classe);
  QSet<QString> presents;
  int retards = 0, minutes = 0;
  for (const Row& p : presences) {
    const QString brut = txtParcours(p, "date_presence");
    const QDate d = QDate::fromString(brut.left(10), Qt::ISODate);
    if (!d.isValid() || d < *debut || d > compte) continue;
    const QString arrivee = txtParcours(p, "heure_arrivee");
    // A row without an arrival time is no proof of presence, so its day is not counted as
    // attended.
    if (arrivee.isEmpty()) continue;
    // A set, so two rows for the same date make one day present.
    presents.insert(brut.left(10));
    // An arrival time that can't be read still counts as presence but adds nothing to the
    // lateness. The start time depends on the class profile and the weekday, numbered by Qt from 1
    // for Monday to 7 for Sunday.
    if (const auto m = _hm(arrivee)) {
      const int retard = *m - PresenceConfig::startMinJour(profil, d.dayOfWeek());
      if (retard > 0) {
        ++retards;
        minutes += retard;
      }
    }
  }
  s.joursOuvresEcoules = cal.joursOuvres(*debut, compte, classe, annee);
  s.joursPresents = int(presents.size());
  // Absences are the elapsed school days without presence: 20 elapsed and 18 present give 2. More
  // days present than elapsed gives 0 instead of a negative number. The inner max keeps the upper
  // limit at or above the lower one, which std::clamp requires.
  s.joursAbsents = std::clamp(s.joursOuvresEcoules - s.joursPresents, 0, std::max(0, s.joursOuvresEcoules));
  // Averaged over the late arrivals only, not over all days: arrivals 5 and 8 minutes late give 13
  // / 2 = 6.5, rounded to 7, however many days were on time.
  s.retardMoyen = retards > 0 ? int(std::lround(double(minutes) / retards)) : 0;
  s.joursOuvresAnnee = cal.joursOuvres(*debut, *fin, classe, annee);
  if (s.bornesConnues && aujourdhui < *fin) {
    const auto [m, j] = _resteCalendaire(maintenant, *fin);
    s.moisRestants = m;
    s.joursRestants = j;
  }
  // Nothing to judge yet, and the division below needs a divisor above zero.
  if (s.joursOuvresEcoules <= 0) {
    s.mention = QStringLiteral("—");
    return s;
  }
  const double taux = double(s.joursPresents) / s.joursOuvresEcoules;
  // Tests the rounded average, so 5.4 minutes counts as punctual and 5.5 does not. Without any
  // late arrival the average is 0, which is punctual.
  const bool ponctuel = s.retardMoyen < 6;
  // With 20 elapsed days, 18 present is 0.9 and reaches the top band, 14 is 0.7 and reaches the
  // middle one, and 13 is 0.65 and falls to the lowest, where punctuality no longer matters.
  if (taux >= 0.9)
    s.mention = ponctuel ? QStringLiteral("Régulier et ponctuel") : QStringLiteral("Régulier");
  else if (taux >= 0.7)
    s.mention = ponctuel ? QStringLiteral("Ponctuel") : QStringLiteral("Assez régulier");
  else
    s.mention = QStringLiteral("Irrégulier");
  return s;
}

// Replaces the whole view instead of updating it. Loading takes priority over a message, and a
// message over the cards.
void ParentParcoursScreen::redessiner() {
  if (_vue) {
    // The redraw can start from a button inside the old view, such as the retry button, whose
    // click is still being handled. The view is therefore hidden and detached now but deleted only
    // when control returns to the event loop.
    _vue->hide();
    _vue->setParent(nullptr);
    _vue->deleteLater();
  }
  QWidget* v;
  if (_loading) {
    v = new QWidget;
    auto* l = new QVBoxLayout(v);
    l->addWidget(portailVues::chargement("chargementParcours"), 0, Qt::AlignCenter);
  } else if (!_message.isEmpty()) {
    v = _errView();
  } else {
    auto* zone = defilement::zone(nullptr, QStringLiteral("listeParcours"));
    auto* fond = surface::fond(nullptr, "transparent");
    auto* col = disposition::colonne(fond, {0, 0, 0, 12}, 10);
    col->addWidget(_entete());
    auto* centre = new QHBoxLayout;
    auto* colonne = new QWidget;
    colonne->setMaximumWidth(760);
    auto* c = disposition::colonne(colonne, {12, 0, 12, 0}, 10);
    if (QWidget* cal = _calendrierCard()) c->addWidget(cal);
    if (_inscriptions.isEmpty()) {
      auto* vide = portailVues::texte(QStringLiteral("Aucune année enregistrée pour cet élève."),
                                      "aucuneAnnee", "discret");
      vide->setAlignment(Qt::AlignCenter);
      c->addWidget(vide);
    }
    // Cards keep the order in which the server sent the years; only the first one starts open.
    for (int i = 0; i < _inscriptions.size(); ++i) c->addWidget(_anneeCard(_inscriptions[i], i == 0));
    centre->addStretch();
    // The large factor gives the column all the width up to its 760-pixel maximum; beyond that the
    // stretches on both sides share the rest and keep it centred.
    centre->addWidget(colonne, 100);
    centre->addStretch();
    col->addLayout(centre);
    col->addStretch();
    zone->setWidget(fond);
    v = zone;
  }
  _vue = v;
  _corps->layout()->addWidget(v);
  v->show();
}

QWidget* ParentParcoursScreen::_errView() {
  auto* v = new QWidget;
  auto* l = new QVBoxLayout(v);
  l->addStretch();
  l->addWidget(portailVues::grandSigne(QStringLiteral("📡")));
  auto* m = portailVues::texte(_message, "messageParcours", "discret");
  m->setAlignment(Qt::AlignCenter);
  l->addWidget(m);
  auto* b = bouton::simple(QStringLiteral("Réessayer"), nullptr, "primaire", QStringLiteral("reessayer"));
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, [this] { lancerTache(_load(), QStringLiteral("parcours")); });
  l->addWidget(b, 0, Qt::AlignCenter);
  l->addStretch();
  return v;
}

QWidget* ParentParcoursScreen::_entete() {
  auto* bloc = new QFrame;
  bloc->setObjectName(QStringLiteral("enteteParcours"));
  bloc->setStyleSheet(
      QStringLiteral("QFrame#enteteParcours { background: #002060; } "
                     "QFrame#enteteParcours QLabel { color: white; background: transparent; }"));
  auto* l = disposition::ligne(bloc, {20, 14, 20, 16});
  auto* icone = portailVues::texte(QStringLiteral("👤"));
  QFont f = icone->font();
  f.setPixelSize(28);
  icone->setFont(f);
  l->addWidget(icone);
  auto* textes = new QVBoxLayout;
  const QString nom = portail::texte(_enfant, QStringLiteral("nom_complet"));
  textes->addWidget(grasParcours(nom.isEmpty() ? QStringLiteral("Apprenant") : nom, "nomParcours"));
  textes->addWidget(portailVues::texte(
      _ecole + QStringLiteral("  •  Matricule ") + portail::texte(_enfant, QStringLiteral("matricule")),
      "ecoleParcours"));
  l->addLayout(textes, 1);
  return bloc;
}

// Returns null when there is no period and no day to show, so the caller must test the result
// before adding it. Rows whose status is "1" are left out of both the lists and the counts in the
// heading.
QWidget* ParentParcoursScreen::_calendrierCard() {
  Rows vacances, feries;
  for (const Row& r : _calendrier.vacances())
    if (txtParcours(r, "status") != QLatin1String("1")) vacances.append(r);
  for (const Row& r : _calendrier.feries())
    if (txtParcours(r, "status") != QLatin1String("1")) feries.append(r);
  if (vacances.isEmpty() && feries.isEmpty()) return nullptr;
  // Compares the dates as text, which follows the calendar only while they are written year first
  // with padded months and days. Rows with equal dates keep their incoming order.
  std::stable_sort(vacances.begin(), vacances.end(), [](const Row& a, const Row& b) {
    return txtParcours(a, "date_debut") < txtParcours(b, "date_debut");
  });
  std::stable_sort(feries.begin(), feries.end(), [](const Row& a, const Row& b) {
    return txtParcours(a, "date_ferie") < txtParcours(b, "date_ferie");
  });
  auto* tete = new QWidget;
  auto* t = disposition::colonne(tete, {});
  t->addWidget(grasParcours(QStringLiteral("📅 Calendrier de l'école"), "titreCalendrier"));
  t->addWidget(portailVues::texte(QString::number(vacances.size()) +
                                      QStringLiteral(" période(s) de congé  •  ") +
                                      QString::number(feries.size()) + QStringLiteral(" jour(s) férié(s)"),
                                  "sousTitreCalendrier", "discret"));
  auto* corps = new QWidget;
  auto* c = disposition::colonne(corps, {0, 6, 0, 0});
  if (!vacances.isEmpty()) {
    c->addWidget(grasParcours(QStringLiteral("Vacances & congés")));
    for (const Row& r : vacances) {
      const QString lib = _libFerieVac(r);
      c->addWidget(portailVues::texte(QStringLiteral("Du ") + txtParcours(r, "date_debut") +
                                          QStringLiteral(" au ") + txtParcours(r, "date_fin") +
                                          (lib.isEmpty() ? QString() : QStringLiteral("  —  ") + lib),
                                      "ligneVacances"));
    }
  }
  if (!feries.isEmpty()) {
    c->addWidget(grasParcours(QStringLiteral("Jours fériés")));
    for (const Row& r : feries) {
      auto* ligne = new QHBoxLayout;
      const QString lib = _libFerieVac(r);
      ligne->addWidget(portailVues::texte(txtParcours(r, "date_ferie") +
                                              (lib.isEmpty() ? QString() : QStringLiteral("  —  ") + lib),
                                          "ligneFerie"),
                       1);
      if (txtParcours(r, "annuel") == QLatin1String("1"))
        ligne->addWidget(_chip(QStringLiteral("chaque année"), QColor(0xF4, 0x43, 0x36), "chaqueAnnee"));
      c->addLayout(ligne);
    }
  }
  return carteRepliableParcours("carteCalendrier", tete, corps, false);
}

QWidget* ParentParcoursScreen::_anneeCard(const Row& ins, bool ouverte) {
  const QString annee = txtParcours(ins, "annee_scolaire");
  const QString classe = txtParcours(ins, "classe");
  const QString statut = txtParcours(ins, "statut");
  const _StatsAnnee s = _stats(annee, classe);
  auto* tete = new QWidget;
  auto* t = disposition::colonne(tete, {});
  auto* titre = new QHBoxLayout;
  titre->addWidget(grasParcours(QStringLiteral("Année ") + annee, "titreAnnee"));
  titre->addWidget(_chip(classe.isEmpty() ? QStringLiteral("—") : classe,
                         teinteParcours(QColor(0x00, 0x20, 0x60), QColor(0x90, 0xB4, 0xF0)), "classeAnnee"));
  titre->addStretch();
  t->addLayout(titre);
  auto* puces = new QHBoxLayout;
  if (!statut.isEmpty()) puces->addWidget(_chip(statut, QColor(0x60, 0x7D, 0x8B), "statutAnnee"));
  puces->addWidget(_chip(s.mention, _mentionColor(s.mention), "mentionAnnee"));
  puces->addStretch();
  t->addLayout(puces);

  auto* corps = new QWidget;
  auto* c = disposition::colonne(corps, {0, 8, 0, 0});
  // Needs bounds from the calendar and at least one school day in the year, which also keeps the
  // division for the bar away from zero.
  if (s.bornesConnues && s.joursOuvresAnnee > 0) {
    QString ligne = QStringLiteral("Progression : ") + QString::number(s.joursOuvresEcoules) +
                    QLatin1Char('/') + QString::number(s.joursOuvresAnnee) + QStringLiteral(" jours");
    if (s.moisRestants > 0 || s.joursRestants > 0)
      ligne += QStringLiteral("  •  il reste ") + QString::number(s.moisRestants) + QStringLiteral(" mois ") +
               QString::number(s.joursRestants) + QStringLiteral(" j");
    c->addWidget(portailVues::texte(ligne, "progression"));
    auto* barre = new QProgressBar;
    barre->setObjectName(QStringLiteral("barreProgression"));
    barre->setRange(0, 1000);
    // Thousandths make the bar move more finely than whole percents: 45 of 180 days is 0.25, hence
    // 250. The clamp keeps the value inside the bar's range.
    barre->setValue(int(std::clamp(double(s.joursOuvresEcoules) / s.joursOuvresAnnee, 0.0, 1.0) * 1000));
    barre->setTextVisible(false);
    barre->setFixedHeight(8);
    barre->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: rgba(0,32,96,0.15); }"
                       "QProgressBar::chunk { border-radius: 4px; background: %1; }")
            .arg(teinteParcours(QColor(0x00, 0x20, 0x60), QColor(0x90, 0xB4, 0xF0)).name()));
    c->addWidget(barre);
  }
  auto* chiffres = new QHBoxLayout;
  chiffres->addWidget(_stat(QStringLiteral("Présences"), QString::number(s.joursPresents),
                            QColor(0x4C, 0xAF, 0x50), "presencesAnnee"));
  chiffres->addWidget(_stat(QStringLiteral("Absences"), QString::number(s.joursAbsents),
                            QColor(0xF4, 0x43, 0x36), "absencesAnnee"));
  chiffres->addWidget(_stat(QStringLiteral("Retard moy."),
                            QString::number(s.retardMoyen) + QStringLiteral(" min"), QColor(0xFF, 0x98, 0x00),
                            "retardAnnee"));
  c->addLayout(chiffres);
  c->addWidget(grasParcours(QStringLiteral("Frais")));
  // The fee summary is an object keyed by school year, so the text must match annee_scolaire
  // exactly. A year without an entry gives an empty array and shows a dash.
  const QJsonArray frais = _fraisResume.value(annee).toArray();
  if (frais.isEmpty()) c->addWidget(portailVues::texte(QStringLiteral("—"), "aucunFraisAnnee", "discret"));
  for (const QJsonValue& f : frais) c->addWidget(_fraisLigne(f.toObject()));
  return carteRepliableParcours("carteAnnee", tete, corps, ouverte);
}

QWidget* ParentParcoursScreen::_fraisLigne(const QJsonObject& f) {
  const double du = SuiviPaiementFrais::nombre(f.value(QStringLiteral("du"))).value_or(0);
  const double paye = SuiviPaiementFrais::nombre(f.value(QStringLiteral("paye"))).value_or(0);
  // A balance sent by the server wins, even when it is 0. Only without one is it worked out: 100
  // due and 40 paid leave 60.
  const double solde = SuiviPaiementFrais::nombre(f.value(QStringLiteral("solde"))).value_or(du - paye);
  const auto plein = SuiviPaiementFrais::nombre(f.value(QStringLiteral("plein")));
  const QString devise = portail::texte(f, QStringLiteral("devise"));
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("ligneFrais"));
  auto* l = disposition::colonne(w, {0, 4, 0, 4}, 1);
  auto* tete = new QHBoxLayout;
  auto* lib = portailVues::texte(portail::texte(f, QStringLiteral("libelle")), "libelleFraisAnnee");
  lib->setStyleSheet(QStringLiteral("font-weight: 600;"));
  tete->addWidget(lib, 1);
  auto* reste =
      portailVues::texte(QStringLiteral("Reste ") + montants::formatEcole(solde, devise), "resteFraisAnnee");
  reste->setWordWrap(false);
  // Compared in cents, not as a raw double, so that a tiny rounding residue from a subtraction
  // isn't taken for a debt.
  const bool du0 = montants::centimes(solde) > 0;
  reste->setStyleSheet(
      QStringLiteral("color: %1; font-weight: 600;")
          .arg(du0 ? teinteParcours(QColor(0xEF, 0x6C, 0x00), QColor(0xFF, 0xB7, 0x4D)).name()
                   : QColor(0x4C, 0xAF, 0x50).name()));
  reste->setProperty("enRetard", du0);
  tete->addWidget(reste);
  l->addLayout(tete);
  const QString remise = portail::texte(f, QStringLiteral("remise"));
  // The full price appears only beside a discount, and only if the server sent one; otherwise the
  // discount text stands alone.
  if (!remise.isEmpty()) {
    auto* r = portailVues::texte(
        (plein ? QStringLiteral("Plein ") + montants::formatEcole(*plein, devise) + QStringLiteral("  •  ")
               : QString()) +
            remise,
        "remiseFraisAnnee");
    r->setStyleSheet(QStringLiteral("color: #9575CD;"));
    l->addWidget(r);
  }
  l->addWidget(portailVues::texte(QStringLiteral("Dû ") + montants::formatEcole(du) +
                                      QStringLiteral("  •  Payé ") + montants::formatEcole(paye, devise),
                                  "duPayeAnnee", "discret"));
  return w;
}
