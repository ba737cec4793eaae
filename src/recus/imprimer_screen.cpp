/*
 * Shows the current invoice's receipt screen, from which it can be printed, saved as a PDF or
 * shared. The first paint queues the options dialog, and its choice leads to thermal printing, A4
 * printing or saving; the print button opens the same dialog again. The opening sends run beside
 * this, started once by whichever timer fires first. Two flags hold the visible state: one for the
 * sends, shown by the ring, and one for PDF work, shown by the share button. The coroutines keep a
 * QPointer to the screen and test it after waiting, because the screen may be destroyed meanwhile.
 */
#include "recus/imprimer_screen.h"

#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/impression_routee.h"
#include "recus/dialogue_options.h"
#include "recus/elements_ecran_impression.h"
#include "recus/elements_historique.h"
#include "recus/envois_ouverture.h"
#include "recus/icone_recu.h"
#include "recus/recu_a4.h"
#include "recus/recu_thermique.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace eh = elementsHistorique;
namespace ei = elementsImpression;

namespace {

// The sector's main screen, the rows tried from the top.
QString ecranDuSecteur(const QString& s) {
  if (secteurParmi(s, {u"RESTAURANT", u"SALON DE COIFFURE MIXTE"}))
    return QStringLiteral("RestaurantManagementScreen");
  if (secteurParmi(s, secteursLocation())) return QStringLiteral("BiensLocationScreen");
  if (estSecteurEcole(s)) return QStringLiteral("ApprenantsScreen");
  if (secteurMedical(s)) return QStringLiteral("PatientsScreen");
  // A sector that none of the tests above recognises goes to the sales screen.
  return QStringLiteral("VentesScreen");
}
}  // namespace

// Captures of a coroutine lambda die with the lambda: the work goes through parameters.
QCoro::Task<QByteArray> ImprimerScreen::recuUneFois(std::shared_ptr<std::optional<QByteArray>> fait,
                                                    QByteArray logo, bool thermique, bool pageUnique,
                                                    QPointer<ImprimerScreen> self) {
  // The optional is shared by the calls of one print job and filled only after the generator has
  // returned. If the generator throws, it stays empty and a later request builds again.
  if (!*fait) {
    // Counts the builds begun, not the requests. The build itself needs nothing from the screen,
    // since the logo came by value, so it goes on even when the screen is gone.
    if (self) ++self->_constructions;
    // One co_await per statement: GCC mishandles the temporaries of two in a conditional.
    QByteArray pdf;
    // Only the thermal receipt heeds pageUnique: a height of 0 replaces the fixed page height. The
    // A4 receipt takes no height.
    if (thermique)
      pdf = co_await RecuThermique::genererPdf10(logo, pageUnique ? 0 : RecuThermique::kHauteurPage);
    else
      pdf = co_await RecuA4::genererPdfA4(logo);
    *fait = pdf;
  }
  co_return **fait;
}

ImprimerScreen::ImprimerScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImprimerScreen"));
  _facture = preference::texte("facture");
  _client = preference::texte("client");

  auto* racine = disposition::colonne(this, {}, 0);

  QToolButton* fleche = nullptr;
  QHBoxLayout* ligneBarre = nullptr;
  QFrame* barre = ei::barre(this, QStringLiteral("flecheImprimer"), &fleche, &ligneBarre);
  connect(fleche, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  });
  auto* titres = disposition::colonne(0);
  titres->addWidget(libelle::simple(QStringLiteral("Imprimer ou Envoyer"), barre, "titre"));
  _sousTitre = libelle::simple(_client + QStringLiteral(" - ") + _facture, barre, "petit");
  _sousTitre->setObjectName(QStringLiteral("sousTitreImprimer"));
  titres->addWidget(_sousTitre);
  ligneBarre->addLayout(titres);
  ligneBarre->addStretch();
  ligneBarre->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 36), barre));
  racine->addWidget(barre);

  QVBoxLayout* centre = ei::colonneCentre();
  chargerLogoEntreprise();
  QPixmap logo;
  // The pixmap stays null both when there are no logo bytes and when they can't be decoded, so the
  // single isNull test below sends both cases to the drawn icon. The bytes stay in _logo for the
  // PDFs built later.
  if (!_logo.isEmpty()) logo.loadFromData(_logo);
  if (!logo.isNull()) {
    _image = new QLabel(this);
    _image->setObjectName(QStringLiteral("logoEntreprise"));
    _image->setPixmap(
        logo.scaled(QSize(70, 70) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    _image->setFixedSize(70, 70);
    _image->setAlignment(Qt::AlignCenter);
    centre->addWidget(_image, 0, Qt::AlignHCenter);
  } else {
    _image = nullptr;
    auto* icone = new IconeRecu(70, this);
    icone->setObjectName(QStringLiteral("iconeRecu"));
    centre->addWidget(icone, 0, Qt::AlignHCenter);
  }
  centre->addSpacing(8);
  ei::textesPret(centre, this, QStringLiteral("La facture (recu) est pret.e"));
  centre->addStretch();
  racine->addLayout(centre, 1);

  QVBoxLayout* bas = ei::colonneBas();
  _imprimer = ei::boutonBas(new QPushButton(QStringLiteral("Imprimer"), this), QStringLiteral("imprimer"),
                            "primaire");
  connect(_imprimer, &QPushButton::clicked, this,
          [this] { lancerTache(montrerImpression(), QStringLiteral("Imprimer")); });
  _envoyer = new BoutonOccupe(QStringLiteral("Envoyer"), this);
  ei::boutonBas(_envoyer, QStringLiteral("envoyer"), "secondaire");
  connect(_envoyer, &QPushButton::clicked, this,
          [this] { lancerTache(partagerLePdf(), QStringLiteral("Envoyer")); });
  _retour =
      ei::boutonBas(new QPushButton(QStringLiteral("Retour"), this), QStringLiteral("retour"), "secondaire");
  connect(_retour, &QPushButton::clicked, this, [this] { retourSecteur(); });
  bas->addWidget(_imprimer);
  bas->addWidget(_envoyer);
  bas->addWidget(_retour);
  racine->addLayout(bas);

  _anneau = ei::anneau(this, QStringLiteral("anneauEnvoi"));

  clavier::premierFocus(this, _imprimer);
  clavier::actionPrincipale(this, _imprimer);
  // This callback goes to the dashboard, like the arrow in the bar, whereas the Retour button goes
  // to the sector's own screen.
  clavier::retour(this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  });

  // The ring and the share button must exist before this call, which uses both pointers without
  // testing them.
  majEtat();
  // The sends read the day's rows on this thread: they start once the screen and its options are
  // drawn, so that the options never wait for them (or after a while if the screen is not shown).
  QTimer::singleShot(300, this, [this] { demarrerEnvois(); });
}

void ImprimerScreen::demarrerEnvois() {
  // Two timers lead here: the constructor's, after 300 ms, and the one set after the first paint.
  // The flag goes up before the task is launched, so the second arrival returns at once and the
  // sends aren't started twice.
  if (_envoisDemarres) return;
  _envoisDemarres = true;
  QPointer<ImprimerScreen> self(this);
  lancerTache(
      [](QPointer<ImprimerScreen> ecran) -> QCoro::Task<> {
        if (ecran) co_await ecran->chargerSecteur();
      }(self),
      QStringLiteral("Envois du reçu"));
}

ImprimerScreen::~ImprimerScreen() = default;

void ImprimerScreen::chargerLogoEntreprise() { _logo = blocsRecu::logoDocuments(); }

QCoro::Task<> ImprimerScreen::chargerSecteur() {
  _secteur = TermesSecteur::setSecteur(preference::texte("secteur"));
  _facture = preference::texte("facture");
  _client = preference::texte("client");
  _reseauLocal = preference::texte("reseau_local");
  _internetOnly = PreferencesStore::instance().texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  // A missing preference counts as "non", so the sends run by default. With "oui" nothing is sent,
  // yet the finished flag and signal are still set off, so whoever waits for the end of the sends
  // is told in both cases.
  if (_internetOnly == QLatin1String("oui")) {
    _envoi = false;
    _envoisFinis = true;
    majEtat();
    Q_EMIT envoisTermines();
    co_return;
  }
  QPointer<ImprimerScreen> self(this);
  SuiviEnvois suivi;
  // Both callbacks hold the QPointer rather than this: they are called while the sends run, and
  // the screen may be closed before those end.
  suivi.indicateur = [self](bool actif) {
    if (!self) return;
    self->_envoi = actif;
    self->majEtat();
  };
  suivi.messageTables = [self](QString message) {
    if (self) BarreMessage::montrer(self, message);
  };
  // The third argument is true only when the preference is exactly "oui"; another text, or an
  // empty one, gives false.
  co_await EnvoisOuverture::toutEnvoyer(_secteur, _facture, _reseauLocal == QLatin1String("oui"), suivi);
  if (!self) co_return;
  _envoisFinis = true;
  Q_EMIT envoisTermines();
}

void ImprimerScreen::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  // Paint events come back on each redraw; the flag lets only the first one open the options.
  // Nothing here lowers it again, so later openings come from the print button.
  if (_dialogueOuvert) return;
  // The options come once the screen has been drawn, so the dialog opens over it.
  _dialogueOuvert = true;
  // A zero delay leaves the dialog to the event loop, after this paint event has returned, instead
  // of opening it in the middle of painting.
  QTimer::singleShot(0, this, [this] {
    lancerTache(montrerImpression(), QStringLiteral("Options de Facture"));
    QTimer::singleShot(20, this, [this] { demarrerEnvois(); });
  });
}

void ImprimerScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerAnneau();
}

void ImprimerScreen::placerAnneau() { ei::centrerAnneau(_anneau); }

// Brings the widgets in line with the two flags. Code that changes _envoi or _travail must call it
// afterwards, otherwise the ring or the button keeps its former look.
void ImprimerScreen::majEtat() {
  _anneau->setVisible(_envoi);
  placerAnneau();
  _envoyer->setOccupe(_travail);
}

QCoro::Task<> ImprimerScreen::montrerImpression() {
  QPointer<ImprimerScreen> self(this);
  QList<OptionDialogue> options;
  options.append(
      OptionDialogue{QStringLiteral("impressionThermique"), QStringLiteral("Impression Thermique")});
  options.append(OptionDialogue{QStringLiteral("impressionA4"), QStringLiteral("Impression A4")});
  options.append(OptionDialogue{QStringLiteral("sauvegarder"), QStringLiteral("Sauvegarder")});
  options.append(OptionDialogue{QStringLiteral("annuler"), QStringLiteral("Annuler")});
  // The result is compared with positions in the list above: 0 is thermal, 1 is A4, 2 is saving.
  // Another value, such as 3 for Annuler, does nothing. Reordering the options means changing the
  // tests below too.
  const int choix = co_await dialogueOptions(
      QPointer<QWidget>(this), QStringLiteral("optionsFacture"), QStringLiteral("Options de Facture"),
      QStringLiteral("Choisissez une action pour la facture :"), options);
  if (!self) co_return;
  // At most one test matches, and choix is a local, so the tests that follow an awaited action
  // don't touch a screen closed during it.
  if (choix == 0) co_await imprimerThermique();
  if (choix == 1) co_await imprimerA4();
  if (choix == 2) co_await enregistrerPdf();
}

// Gives the print job the ticket's firm, number, client and time. When the firm or number is
// empty, or reading them throws, it returns nothing and the printing goes on without a ticket.
std::optional<TicketAProteger> ImprimerScreen::ticketAProteger() {
  try {
    TicketAProteger t{preference::texte("idm"), preference::texte("facture"), preference::texte("client"),
                      horloge::maintenant().toString(formatsDate::kMomentStockeMinute)};
    if (t.idm.isEmpty() || t.numero.isEmpty()) return std::nullopt;
    return t;
  } catch (...) {
    return std::nullopt;
  }
}

QCoro::Task<> ImprimerScreen::imprimerThermique() { co_await imprimer(true); }
QCoro::Task<> ImprimerScreen::imprimerA4() { co_await imprimer(false); }

QCoro::Task<> ImprimerScreen::imprimer(bool thermique) {
  QPointer<ImprimerScreen> self(this);
  _travail = true;
  majEtat();
  // The print path may ask for the pages again (a paper changed in the dialog): the same receipt
  // is handed back, built once. An open height asks for the receipt as one page (the viewer's).
  auto fait = std::make_shared<std::optional<QByteArray>>();
  const QByteArray logo = _logo;
  // The constructor function captures copies and the QPointer, so it doesn't depend on the
  // screen's life. For A4 the one-page argument is false whatever height is asked for.
  ConstructeurPdf constructeur = [fait, logo, thermique, self](FormatPdf f) {
    return recuUneFois(fait, logo, thermique, thermique && f.hauteurOuverte(), self);
  };
  OptionsImpression options;
  options.proteger = ticketAProteger();
  if (thermique) options.format = RecuThermique::formatRouleau();
  // The failure text is carried out of the catch, so success and failure share the same path
  // below: one test of the screen, then the message if there is one, then the release of _travail.
  QString erreur;
  try {
    co_await ImpressionRoutee::layoutPdf(
        constructeur, thermique ? UsageImpression::recu : UsageImpression::document, options);
  } catch (const std::exception& e) {
    erreur = (thermique ? QStringLiteral("Erreur impression thermique: ")
                        : QStringLiteral("Erreur impression A4: ")) +
             texteErreur(e);
  }
  if (!self) co_return;
  if (!erreur.isEmpty()) {
    qInfo().noquote() << erreur;
    BarreMessage::montrer(this, erreur, 4000, theme::kRougeErreur);
  }
  _travail = false;
  majEtat();
}

QCoro::Task<> ImprimerScreen::enregistrerPdf() {
  QPointer<ImprimerScreen> self(this);
  _travail = true;
  majEtat();
  try {
    // Read before the first wait, so the file name keeps the number current when saving began.
    const QString facture = preference::texte("facture");
    const QByteArray pdf = co_await RecuA4::genererPdfA4(_logo);
    if (!self) co_return;
    const bool permis = co_await Autorisations::accordee(Permission::Stockage);
    if (!self) co_return;
    // The PDF is already built at this point, but a refusal leaves before a folder is sought or a
    // file written.
    if (!permis) {
      BarreMessage::montrer(this, QStringLiteral("Permission de stockage refusee"), 4000,
                            theme::kRougeErreur);
    } else {
      const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
      // Thrown to reach the catch below, so a missing folder is logged and shown like the other
      // save errors.
      if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier Quovane introuvable"));
      // Invoice 125 gives fac_125.pdf, which then passes through nomFichierSur because the number
      // becomes part of a file name.
      const QString nom = chemins::nomFichierSur(QStringLiteral("fac_") + facture + QStringLiteral(".pdf"));
      const QString chemin = QDir(dossier).filePath(nom);
      ei::ecrireFichier(chemin, pdf);
      BarreMessage::montrer(this, QStringLiteral("Facture sauvegardee: ") + nom, 3000, theme::kVertSucces);
      if (auto* nav = Navigateur::de(this))
        nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
      BarreMessage::montrer(this, QStringLiteral("Facture sauvegardee avec succes"), 4000);
    }
  } catch (const std::exception& e) {
    const QString texte = QStringLiteral("Erreur lors de la sauvegarde: ") + texteErreur(e);
    qWarning().noquote() << texte;
    // The exception may arrive after the screen has closed: the log line above is written
    // regardless, the message bar only if the screen remains.
    if (self) BarreMessage::montrer(this, texte, 4000, theme::kRougeErreur);
  }
  if (!self) co_return;
  // Success, refusal and failure all arrive here. The early returns above skip it only when the
  // screen is gone and has no state left to restore.
  _travail = false;
  majEtat();
}

QCoro::Task<> ImprimerScreen::partagerLePdf() {
  // Printing and saving raise the same flag, so a click here during either of them, or during
  // another share, is ignored.
  if (_travail) co_return;
  QPointer<ImprimerScreen> self(this);
  const QString entreprise = preference::texte("entreprise");
  _travail = true;
  majEtat();
  try {
    const QByteArray pdf = co_await RecuA4::genererPdfA4(_logo);
    if (!self) co_return;
    // The shared copy has a fixed name without the invoice number and, unlike saving, is written
    // without asking for the storage permission.
    partage::partagerCopie(copieTravail::ecrireSous(pdf, QStringLiteral("facture_a4.pdf")),
                           QStringLiteral("Facture - ") + entreprise,
                           QStringLiteral("Voici votre facture de ") + entreprise);
  } catch (const std::exception& e) {
    const QString texte = QStringLiteral("Erreur lors du partage: ") + texteErreur(e);
    qWarning().noquote() << texte;
    if (self) BarreMessage::montrer(this, texte, 4000, theme::kRougeErreur);
  }
  if (!self) co_return;
  _travail = false;
  majEtat();
}

void ImprimerScreen::retourSecteur() {
  // Read again from the preferences because _secteur is filled only when the sends start, which
  // may be after this button is pressed.
  const QString secteur = TermesSecteur::setSecteur(preference::texte("secteur"));
  if (auto* nav = Navigateur::de(this)) nav->replaceAll(ecranDuSecteur(secteur));
}
