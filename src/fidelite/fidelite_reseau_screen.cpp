/*
 * Builds the entry page of the loyalty program in two stages, with a waiting page shown in
 * between. The constructor lays out a stack and an empty column and starts charger(), which copies
 * the settings and two ledger sums into fields; construire() then turns those fields into cards,
 * and the stack shows them. The map row has its own path: ouvrirCarte() locks the row,
 * demanderCarte() awaits a token from the installed function, and the web view opens with it. Both
 * coroutines can outlive the widget, so they hold a QPointer and test it after waiting, before
 * touching a field.
 */
#include "fidelite/fidelite_reseau_screen.h"

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/options_tenant.h"
#include "core/preference.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "fidelite/elements_fidelite.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite/fidelite_service.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace ef = elementsFidelite;

namespace {
// The one holder of the token function, shared by all instances. A static local is built at the
// first call, so installing the function during start-up does not depend on the order in which
// other globals are built.
FideliteReseauScreen::JetonCarte& jetonCarteReseau() {
  static FideliteReseauScreen::JetonCarte j;
  return j;
}

// Returns the frame rather than its layout: the row helpers below find the column again through
// carte->layout(), so a frame handed to them must come from here or carry an equivalent vertical
// layout.
QFrame* carteReseau(QVBoxLayout* colonne, const QString& icone, const QString& titre, const QString& nom) {
  auto* c = carte::cadre(nullptr, nom);
  auto* col = disposition::colonne(c, {16, 14, 16, 14}, 8);
  auto* tete = disposition::ligne(8);
  tete->addWidget(ef::pictogramme(icone, 20));
  auto* t = libelle::enveloppe(titre);
  QFont f = t->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.1);
  t->setFont(f);
  tete->addWidget(t, 1);
  col->addLayout(tete);
  colonne->addWidget(c);
  return c;
}

// A line of a card that opens something: icon, title, subtitle, and the arrow at the right.
QPushButton* ligneActionReseau(QFrame* carte, const QString& icone, const QString& titre,
                               const QString& sousTitre, const QString& nom, QToolButton** fleche = nullptr,
                               QWidget** anneau = nullptr) {
  auto* b = new QPushButton;
  b->setObjectName(nom);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setAccessibleName(titre);
  b->setMinimumHeight(56);
  auto* l = disposition::ligne(b, {4, 6, 4, 6}, 12);
  l->addWidget(ef::pictogramme(icone, 22));
  auto* col = disposition::colonne(2);
  auto* t = libelle::enveloppe(titre);
  // The labels sit on top of the button and would otherwise take the clicks; letting the mouse
  // through makes the whole row one target.
  t->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* s = libelle::enveloppe(sousTitre, nullptr, "petit");
  s->setAttribute(Qt::WA_TransparentForMouseEvents);
  col->addWidget(t);
  col->addWidget(s);
  l->addLayout(col, 1);
  auto* f = new QToolButton;
  f->setText(QStringLiteral("›"));
  f->setAutoRaise(true);
  // The arrow is itself a button, so it too must let the mouse through, or a press on it would not
  // reach the row.
  f->setAttribute(Qt::WA_TransparentForMouseEvents);
  l->addWidget(f);
  // The ring exists only for a caller that asks for it, and it starts hidden beside the arrow. The
  // caller keeps both pointers and swaps their visibility while it waits.
  if (anneau) {
    auto* a = new Anneau(18);
    a->hide();
    l->addWidget(a);
    *anneau = a;
  }
  if (fleche) *fleche = f;
  // A push button computes its size hint from its own text and icon, not from a layout placed
  // inside it, so the height is taken from the layout here. A hint of 70 gives 70, while a hint of
  // 40 stays at the floor of 56.
  b->setMinimumHeight(std::max(56, l->sizeHint().height()));
  carte->layout()->addWidget(b);
  return b;
}

void valeurReseau(QFrame* carte, const QString& libelle, const QString& texte, const QString& nom) {
  auto* r = disposition::ligne(12);
  auto* l = libelle::enveloppe(libelle, nullptr, "discret");
  // The label stays on one line, so the value, which has the stretch, takes the rest of the width
  // and wraps there if it is long.
  l->setWordWrap(false);
  auto* v = libelle::enveloppe(texte);
  v->setObjectName(nom);
  v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  r->addWidget(l, 0, Qt::AlignTop);
  r->addWidget(v, 1);
  // addLayout() belongs to the box layouts and not to QLayout, hence the cast. It is unchecked: a
  // frame whose layout is not a QVBoxLayout would give undefined behaviour.
  static_cast<QVBoxLayout*>(carte->layout())->addLayout(r);
}

void noteReseau(QFrame* carte, const QString& texte, const char* role, const QString& nom = {}) {
  auto* n = libelle::enveloppe(texte, nullptr, role);
  if (!nom.isEmpty()) n->setObjectName(nom);
  carte->layout()->addWidget(n);
}
}  // namespace

// A later call replaces the earlier function. With an empty function, demanderCarte() asks nothing
// and ends on the "Carte indisponible" message.
void FideliteReseauScreen::setJetonCarte(JetonCarte jeton) { jetonCarteReseau() = std::move(jeton); }

QString FideliteReseauScreen::adresseCarte(const QString& jeton) {
  QUrl url = ServeurClient::url(QStringLiteral("/meruva/mob/carte_positions.php"));
  QUrlQuery q;
  // QUrlQuery expects values that are already percent-encoded and leaves a plus sign as it is,
  // which many servers read as a space. Encoding first turns the token "a+b" into t=a%2Bb, so it
  // arrives unchanged.
  q.addQueryItem(QStringLiteral("t"), QString::fromLatin1(QUrl::toPercentEncoding(jeton)));
  url.setQuery(q);
  return url.toString(QUrl::FullyEncoded);
}

FideliteReseauScreen::FideliteReseauScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FideliteReseauScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(ef::barre(this, QStringLiteral("Fidélité parrainée")));
  _pile = ef::pileAttente();
  auto* defile = defilement::zone(nullptr);
  defile->setProperty("role", "transparent");
  auto* page = surface::fond(nullptr, "transparent");
  auto* centre = disposition::ligne(page, {16, 16, 16, 16});
  auto* contenu = new QWidget;
  contenu->setMaximumWidth(760);
  _colonne = disposition::colonne(contenu, {}, 12);
  centre->addWidget(contenu);
  defile->setWidget(page);
  // charger() shows index 1 of the stack, so this scroll area must be the page added right after
  // the waiting one.
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  // The load is started, not awaited: the constructor returns while the fields may still hold
  // their defaults, and charge() tells a caller when the real values are in.
  lancerTache(charger(), QStringLiteral("Fidélité parrainée"));
  suiviReception::suivre(this, {QStringLiteral("gestion_fidelite")}, [this] { return charger(); });
}

QCoro::Task<> FideliteReseauScreen::charger() {
  // The screen can be closed while a sum is being read. The QPointer turns null when the widget is
  // destroyed, which a raw this could not reveal.
  QPointer<FideliteReseauScreen> self(this);
  // The settings are copied into fields before the first wait, so construire() works from one set
  // of values read together.
  _reseau = OptionsTenant::active(QStringLiteral("fidelite_reseau"));
  _role = preference::texte(QStringLiteral("role"));
  _devise = preference::texte(QStringLiteral("devise"));
  _pointsGain = preference::texte(QStringLiteral("points_fidelite"), QStringLiteral("0"));
  _montantGain = preference::texte(QStringLiteral("montant_points"), QStringLiteral("0"));
  _pointsUsage = preference::texte(QStringLiteral("points_fidelite_utilisation"), QStringLiteral("0"));
  _montantUsage = preference::texte(QStringLiteral("montant_points_utilisation"), QStringLiteral("0"));
  _jours = preference::texte(QStringLiteral("nombre_jour_point"));
  _valeurPoint = FideliteReglagesService::valeurDuPoint();
  _devisePoint = FideliteReglagesService::deviseDuPoint();
  _plafondActif = FideliteReglagesService::plafondActif();
  _plafond = FideliteReglagesService::plafondPourcent();
  _seuil = FideliteReglagesService::seuilMinimum();
  _codeExige = FideliteReglagesService::codeExige();
  const QDate jour = horloge::maintenant().date();
  const QString aujourdhui = jour.toString(formatsDate::kJourStocke);
  // The month range starts on the 1st and ends today, both included: on the 17th it covers the 1st
  // to the 17th, and the day's range is its last day.
  const QString debutMois = QDate(jour.year(), jour.month(), 1).toString(formatsDate::kJourStocke);
  double jourPts = 0, moisPts = 0;
  // The two sums stand or fall together. If the day is read but the month fails, both return to 0,
  // so the card never pairs a real figure with a missing one.
  try {
    jourPts = co_await FideliteService::monnaieGardeeEntre(aujourdhui, aujourdhui);
    // Tested between the two reads as well, so a closed screen does not start the second one.
    if (!self) co_return;
    moisPts = co_await FideliteService::monnaieGardeeEntre(debutMois, aujourdhui);
  } catch (const std::exception&) {
    jourPts = moisPts = 0;  // a ledger that cannot be read hides the card, as an unanswered server does
  }
  // Placed after the catch so that it covers the normal end and the failure alike; everything
  // below writes to members.
  if (!self) co_return;
  _monnaieJour = jourPts;
  _monnaieMois = moisPts;
  _charge = true;
  construire();
  // The stack turns only once the cards are in the column, so the user goes from the waiting page
  // straight to the finished one.
  _pile->setCurrentIndex(1);
}

// Reads only fields that charger() has filled, so it must run after them. The order of the calls
// is the order of the cards on the page.
void FideliteReseauScreen::construire() {
  // An exact, case-sensitive match: an empty or different role gets the ordinary view, with no map
  // card and the other wording of the banner.
  const bool admin = _role == QStringLiteral("Admin");
  // With the network off, the banner comes first but the cards still follow, since accounts and
  // movements can still be consulted.
  if (!_reseau) {
    auto* cadre = surface::cadre(nullptr, "etat");
    cadre->setProperty("genre", "attention");
    auto* ligne = disposition::ligne(cadre, {12, 10, 12, 10}, 10);
    ligne->addWidget(ef::pictogramme(QStringLiteral("info"), 20, false), 0, Qt::AlignTop);
    auto* b = libelle::enveloppe(
        admin ? QStringLiteral("La fidélité parrainée est éteinte. Vous pouvez la rallumer dans le Profil.")
              : QStringLiteral(
                    "La fidélité parrainée est éteinte. L'administrateur peut la rallumer dans le Profil."),
        nullptr, "etat-texte");
    b->setObjectName(QStringLiteral("banniereEteinte"));
    ligne->addWidget(b, 1);
    _colonne->addWidget(cadre);
  }
  QFrame* comptes = carteReseau(_colonne, QStringLiteral("badge"), QStringLiteral("Comptes clients"),
                                QStringLiteral("carteComptes"));
  QPushButton* versComptes = ligneActionReseau(
      comptes, QStringLiteral("groupe"), QStringLiteral("Comptes et parrains"),
      QStringLiteral("Ouvrir un compte, choisir le parrain, remplacer un code secret oublié."),
      QStringLiteral("ligneComptes"));
  QPushButton* versRapport = ligneActionReseau(
      comptes, QStringLiteral("rapport"), QStringLiteral("Rapport des points"),
      QStringLiteral(
          "Par client : points gagnés, dépensés, restants. Par succursale ou pour toute l'entreprise."),
      QStringLiteral("ligneRapport"));
  connect(versComptes, &QPushButton::clicked, this, [this] {
    // The navigator is looked up at the click, when the screen has its place in the window, and
    // not while the page is being built. If none is found, the click does nothing.
    if (auto* n = Navigateur::de(this)) n->push(QStringLiteral("FideliteComptesScreen"));
  });
  connect(versRapport, &QPushButton::clicked, this, [this] {
    if (auto* n = Navigateur::de(this)) n->push(QStringLiteral("FideliteRapportScreen"));
  });

  // For other roles this card is not built, and _flecheCarte and _anneauCarte keep their null
  // value; afficherLigneCarte() allows for that.
  if (admin) {
    QFrame* postes = carteReseau(_colonne, QStringLiteral("lieu"), QStringLiteral("Position des postes"),
                                 QStringLiteral("cartePostes"));
    QPushButton* voir = ligneActionReseau(
        postes, QStringLiteral("carte"), QStringLiteral("Voir la carte"),
        QStringLiteral("Où se trouve chaque poste, et depuis quelle heure. Vous seul y avez accès."),
        QStringLiteral("ligneCarte"), &_flecheCarte, &_anneauCarte);
    connect(voir, &QPushButton::clicked, this, &FideliteReseauScreen::ouvrirCarte);
  }

  // The month includes today, so its sum alone decides for both lines. With 0 today and 120 this
  // month, the card appears and its first line shows zero.
  if (_monnaieMois > 0) {
    QFrame* m = carteReseau(_colonne, QStringLiteral("tirelire"), QStringLiteral("Monnaie gardée en points"),
                            QStringLiteral("carteMonnaie"));
    valeurReseau(m, QStringLiteral("Aujourd'hui"),
                 montants::formatQuantiteFr(_monnaieJour) + QStringLiteral(" point(s)"),
                 QStringLiteral("monnaieJour"));
    valeurReseau(m, QStringLiteral("Depuis le début du mois"),
                 montants::formatQuantiteFr(_monnaieMois) + QStringLiteral(" point(s)"),
                 QStringLiteral("monnaieMois"));
    noteReseau(
        m,
        QStringLiteral(
            "Cet argent est resté dans le tiroir : la caisse montre donc un excédent du même montant, et "
            "c'est normal. Il n'est compté ni dans les ventes, ni dans le chiffre d'affaires, parce "
            "qu'il n'a été échangé contre aucune marchandise."),
        "petit");
  }

  QFrame* regles = carteReseau(_colonne, QStringLiteral("reglages"), QStringLiteral("Les règles en vigueur"),
                               QStringLiteral("carteRegles"));
  const QString jours = _jours.trimmed();
  const bool sansLimite = jours.isEmpty() || jours == QStringLiteral("0");
  // The two modes have different rules. In the network, points are set on each product and have a
  // money value of their own; otherwise the pairs of rates from the Profil apply.
  if (_reseau) {
    valeurReseau(regles, QStringLiteral("Points gagnés"), QStringLiteral("saisis sur chaque produit"),
                 QStringLiteral("reglePointsGagnes"));
    noteReseau(
        regles,
        QStringLiteral(
            "Chaque fiche produit porte ses trois valeurs : acheteur, parrain 1, parrain 2. Un café peut "
            "donner 80 points à l'acheteur et 15 à son parrain, un autre article tout autrement."),
        "petit");
    // The point's own currency wins, and the firm's currency serves only when that one is empty.
    valeurReseau(
        regles, QStringLiteral("Valeur d'un point"),
        QStringLiteral("1 pt = ") +
            montants::formatMontantDocument(_valeurPoint, _devisePoint.isEmpty() ? _devise : _devisePoint),
        QStringLiteral("regleValeurPoint"));
    valeurReseau(regles, QStringLiteral("Plafond du paiement"),
                 _plafondActif ? QStringLiteral("au plus ") + montants::formatQuantiteFr(_plafond) +
                                     QStringLiteral(" % du total")
                               : QStringLiteral("aucun : le client peut tout régler en points"),
                 QStringLiteral("reglePlafond"));
    // A threshold of 0 or less is shown as none, so the text never says "à partir de 0 points".
    valeurReseau(regles, QStringLiteral("Seuil pour payer"),
                 _seuil > 0 ? QStringLiteral("à partir de ") + montants::formatQuantiteFr(_seuil) +
                                  QStringLiteral(" points")
                            : QStringLiteral("aucun seuil"),
                 QStringLiteral("regleSeuil"));
    valeurReseau(regles, QStringLiteral("Code secret du client"),
                 _codeExige ? QStringLiteral("exigé : un compte sans code ne peut pas payer")
                            : QStringLiteral("demandé dès qu'un compte en a un"),
                 QStringLiteral("regleCode"));
    valeurReseau(regles, QStringLiteral("Validité des points"), QStringLiteral("sans limite de temps"),
                 QStringLiteral("regleValidite"));
    // The old rates are quoted as the user still sees them, so the notice can be matched with the
    // Profil. Gains of 10 for 1000 and uses of 1 for 50, in FC, read « 10 pt pour 1000 FC » et « 1
    // pt valent 50 FC ».
    QString ancien = QStringLiteral("« ") + _pointsGain + QStringLiteral(" pt pour ") + _montantGain +
                     QLatin1Char(' ') + _devise + QStringLiteral(" » et « ") + _pointsUsage +
                     QStringLiteral(" pt valent ") + _montantUsage + QLatin1Char(' ') + _devise +
                     QStringLiteral(
                         " » : les deux anciens taux. Les points viennent du produit, et leur valeur du "
                         "réglage ci-dessus.");
    // Added only if a number of days is set. It agrees with FideliteService::_fenetreValidite(),
    // which applies no date limit in network mode.
    if (!sansLimite)
      ancien += QStringLiteral("\n\nLa validité de ") + _jours +
                QStringLiteral(" jours : les points ne périment plus.");
    auto* cadre = surface::cadre(nullptr, "etat");
    cadre->setProperty("genre", "attention");
    auto* colCadre = disposition::colonne(cadre, {12, 10, 12, 10}, 6);
    auto* titreCadre = libelle::enveloppe(
        QStringLiteral("Ce que le Profil montre encore, et qui ne s'applique plus"), nullptr, "etat-texte");
    police::gras(titreCadre);
    colCadre->addWidget(titreCadre);
    auto* texteCadre = libelle::enveloppe(ancien, nullptr, "etat-texte");
    texteCadre->setObjectName(QStringLiteral("noticeAnciensTaux"));
    colCadre->addWidget(texteCadre);
    regles->layout()->addWidget(cadre);
  } else {
    valeurReseau(regles, QStringLiteral("Points gagnés"),
                 _pointsGain + QStringLiteral(" pt pour ") + _montantGain + QLatin1Char(' ') + _devise,
                 QStringLiteral("reglePointsGagnes"));
    valeurReseau(regles, QStringLiteral("Points utilisés"),
                 _pointsUsage + QStringLiteral(" pt valent ") + _montantUsage + QLatin1Char(' ') + _devise,
                 QStringLiteral("reglePointsUtilises"));
    valeurReseau(regles, QStringLiteral("Validité des points"),
                 sansLimite ? QStringLiteral("sans limite de temps") : _jours + QStringLiteral(" jours"),
                 QStringLiteral("regleValidite"));
  }
  noteReseau(
      regles,
      QStringLiteral(
          "Ces règles se modifient dans le Profil, à l'endroit où elles l'ont toujours été. Elles sont "
          "rappelées ici pour éviter d'avoir à y retourner pour les lire."),
      "petit");

  QFrame* histo = carteReseau(_colonne, QStringLiteral("historique"), QStringLiteral("Historique des points"),
                              QStringLiteral("carteHistorique"));
  QPushButton* mouvements =
      ligneActionReseau(histo, QStringLiteral("recu"), QStringLiteral("Mouvements de points"),
                        QStringLiteral("Points gagnés et utilisés, par client et par période."),
                        QStringLiteral("ligneMouvements"));
  connect(mouvements, &QPushButton::clicked, this, [this] {
    if (auto* n = Navigateur::de(this)) n->push(QStringLiteral("FideliteClientScreen"));
  });
  // The stretch comes last and takes the spare height, which keeps the cards packed at the top of
  // a tall window.
  _colonne->addStretch();
}

// Arrow and ring share one place, and exactly one is visible for a given _ouvertureCarte. Call it
// after each change of that flag, as nothing else keeps the row in step.
void FideliteReseauScreen::afficherLigneCarte() {
  if (_flecheCarte) _flecheCarte->setVisible(!_ouvertureCarte);
  if (_anneauCarte) _anneauCarte->setVisible(_ouvertureCarte);
}

void FideliteReseauScreen::ouvrirCarte() {
  if (_ouvertureCarte) return;  // the token is already being asked
  // Set before the task is created. A QCoro task starts running at the call, so demanderCarte()
  // may already have finished and cleared the flag by the time it returns; setting it afterwards
  // would leave the row locked.
  _ouvertureCarte = true;
  afficherLigneCarte();
  lancerTache(demanderCarte(), QStringLiteral("Carte des postes"));
}

QCoro::Task<> FideliteReseauScreen::demanderCarte() {
  QPointer<FideliteReseauScreen> self(this);
  std::optional<QString> jeton;
  // With no function installed, jeton stays empty and the flow joins the failure message below. An
  // exception ends the same way, so the user gets one answer for all these cases.
  if (jetonCarteReseau()) {
    try {
      jeton = co_await jetonCarteReseau()();
    } catch (const std::exception&) {
      jeton.reset();
    }
  }
  // If the user has moved to another page during the wait, opening the map would pull them away
  // from it. The row is unlocked for their return, and nothing is pushed or announced. If the
  // widget is gone, no member is touched.
  if (!self || !isVisible()) {
    if (self) {
      _ouvertureCarte = false;
      afficherLigneCarte();
    }
    co_return;
  }
  // Unlocked before the outcome is examined, so the row can be used again after a failure as well
  // as on return from the map.
  _ouvertureCarte = false;
  afficherLigneCarte();
  if (!jeton || jeton->isEmpty()) {
    BarreMessage::montrer(
        this, QStringLiteral("Carte indisponible : serveur injoignable, ou accès réservé au propriétaire."),
        4000, theme::kOrangeAvertissement);
    co_return;
  }
  if (auto* n = Navigateur::de(this))
    n->push(QStringLiteral("MyInAppWebView"), {{QStringLiteral("url"), adresseCarte(*jeton)}});
}
