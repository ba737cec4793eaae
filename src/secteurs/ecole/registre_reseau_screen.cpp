/*
 * Shows a school's pupils as a searchable list of painted cards and runs what starts from them:
 * form, deletion, fee payment, detail sheet, class reports and exchange with the firm's server.
 * For the list, the saves and the payments, client() chooses between the post's own database,
 * through registreLocal, and HTTP requests to the serving post at _serverUrl. Both refresh paths
 * fill _rows and end in afficher(), which hands them to the model; the delegate paints from that
 * model and sends presses and swipes back as queued calls. Work that waits is written as
 * coroutines, where a QPointer named self tells whether the screen outlived the wait. _demande
 * sorts out late list answers, and _echangeEnCours keeps an import and an export from overlapping.
 */
#include "secteurs/ecole/registre_reseau_screen.h"

#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/annee_scolaire.h"
#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "secteurs/ecole/detail_frais_reseau_sheet.h"
#include "secteurs/ecole/dialogue_apprenant_reseau.h"
#include "secteurs/ecole/dialogue_filtres_reseau.h"
#include "secteurs/ecole/dialogue_paiement_reseau.h"
#include "secteurs/ecole/documents_registre_reseau.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/registre_client.h"
#include "secteurs/ecole/registre_local_service.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/dialogue_adresse_serveur.h"
#include "vente/service_produit_en_attente.h"
#include "vente/ventes_client_service.h"

namespace registreReseauScreen {
namespace {
namespace rlc = reseauLocalClient;
}  // namespace

namespace {
constexpr int kDureeToast = 5000;
// Horizontal travel in pixels that a release must exceed to count as a swipe: 60 is still a press,
// 61 is a swipe. The card starts to follow the pointer much sooner, past 8 pixels.
constexpr int kSeuilGlissement = 60;

// noquote() prints the text as it is; QDebug would otherwise put a QString between quotes and
// escape some of its characters.
void journal(const QString& t) { qInfo().noquote() << t; }

// The failure reaches the console even when the screen was closed during the request; the toast
// needs the screen and is skipped without it.
void echecClient(const QPointer<RegistreReseauScreen>& ecran, const ReponseServeur& r) {
  const QString t = registreClient::texteToast(r);
  journal(t);
  if (ecran) ecran->toast(t);
}

// The separators are added whatever the fields hold, so an empty middle name leaves two spaces in
// a row. The model's display text and the card's title both come from here.
QString nomComplet(const Row& r) {
  return enTexte::champ(r, "nom") + QLatin1Char(' ') + enTexte::champ(r, "postnom") + QLatin1Char(' ') +
         enTexte::champ(r, "prenom");
}

// The columns an import writes into a pupil's row.
const char* const kColonnesImport[] = {
    "nom",      "postnom",     "prenom",       "sexe",      "lieu_naissance", "date_naissance",
    "classe",   "section",     "optiona",      "nom_pere",  "nom_mere",       "tel_mere",
    "tel_pere", "tutaire",     "tel_tutaire",  "adresse",   "photo",          "email",
    "iu",       "date_entree", "annee_entree", "tot_frais", "paye",           "status"};

// A key of an imported pupil that must be text (missing: empty).
QString chaineExigee(const QJsonObject& o, const char* cle) {
  // Null is accepted like a missing key, since toString() gives an empty string for both. A number
  // must be refused here: toString() would turn it into an empty string too, and the pupil would
  // be merged under an incomplete key.
  const QJsonValue x = o.value(QLatin1String(cle));
  if (!x.isString() && !x.isUndefined() && !x.isNull()) throw ErreurMeruva(QStringLiteral("code illisible"));
  return x.toString();
}

// The order and the words both matter. The painter draws the first one green, the event filter
// matches a pressed rectangle to the text of the same index, and ouvrirParNom compares that text,
// so a renamed button must be renamed there too.
QStringList boutons() { return {QStringLiteral("Payer"), QStringLiteral("Détail")}; }

// The card's two small buttons, at the bottom of its text column.
QList<QRect> rectsBoutons(const QRect& carte, const QFontMetrics& m) {
  // Painting and hit testing both call this, and must pass the same card rectangle and a font of
  // the same size, or presses would miss the painted buttons. With a first text 30 pixels wide,
  // its button is 30 + 24 = 54 wide and starts at left + 76; the second then starts at left + 76 +
  // 54 + 8 = left + 138.
  QList<QRect> r;
  int x = carte.left() + 76;
  for (const QString& b : boutons()) {
    const int w = m.horizontalAdvance(b) + 24;
    r.append(QRect(x, carte.bottom() - 36, w, 26));
    x += w + 8;
  }
  return r;
}
}  // namespace
}  // namespace registreReseauScreen

namespace {
// Cards painted from the rows; a press on a painted button runs it, a horizontal drag is the swipe,
// which shows what it will do under the card and never moves the card away by itself.
class DelegueRegistreReseau : public QStyledItemDelegate {
 public:
  // A list view gets its mouse events through its viewport, so the filter is installed there and
  // not on the view. The delegate is the view's child and is deleted with it.
  DelegueRegistreReseau(RegistreReseauScreen* ecran, ModeleLignes* modele, QListView* vue)
      : QStyledItemDelegate(vue), _ecran(ecran), _modele(modele), _vue(vue), _surface(vue->viewport()) {
    _surface->installEventFilter(this);
  }

  // One height for each row, which the view's uniform item sizes rely on. The card is 124 - 8 =
  // 116 pixels high: its text lines end 70 pixels down, and the buttons start 79 pixels down, so
  // they don't overlap.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), 124);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Row ligne = _modele->ligne(index.row());
    const theme::Couleurs& th = theme::couleurs();
    // The view uses one painter for its rows, so the pen, brush and font set here are put back by
    // restore() at the end; without the pair they would leak into the next card.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The same margins are taken off in eventFilter before it looks for a pressed button: change
    // both together.
    const QRect place = option.rect.adjusted(8, 4, -8, -4);
    int decalage = 0;
    // The coloured strip is painted first and stays in place, then the shifted card is painted
    // over it, so what shows is the part the card uncovers. A drag to the right uncovers the blue
    // strip with the pencil on the left, a drag to the left the red one with the bin on the right,
    // matching what glisser() will run.
    if (index.row() == _rangGlisse && _decalage != 0) {
      decalage = _decalage;
      QPainterPath fondGlisse;
      fondGlisse.addRoundedRect(place, 12, 12);
      const bool edition = _decalage > 0;
      p->fillPath(fondGlisse, edition ? QColor(0x15, 0x65, 0xC0) : theme::kRougeErreur);
      p->setPen(Qt::white);
      QFont f = option.font;
      f.setPointSizeF(option.font.pointSizeF() + 6);
      p->setFont(f);
      p->drawText(place.adjusted(24, 0, -24, 0),
                  Qt::AlignVCenter | (edition ? Qt::AlignLeft : Qt::AlignRight),
                  edition ? QStringLiteral("✎") : QStringLiteral("🗑"));
    }
    const QRect carte = place.translated(decalage, 0);
    QPainterPath fond;
    fond.addRoundedRect(carte, 12, 12);
    p->fillPath(fond, th.surface);
    p->setPen(QPen(th.separateur, 1));
    p->drawPath(fond);
    // The person sign on its grey disc.
    const QRect disque(carte.left() + 14, carte.top() + 14, 48, 48);
    p->setPen(Qt::NoPen);
    p->setBrush(theme::estSombre() ? QColor(0x61, 0x61, 0x61) : QColor(0xBD, 0xBD, 0xBD));
    p->drawEllipse(disque);
    p->setBrush(Qt::white);
    p->drawEllipse(QRect(disque.center().x() - 8, disque.top() + 9, 16, 16));
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock: 180 * 16
    // is a half turn, which gives the upper half of the ellipse, the shoulders under the head.
    p->drawPie(QRect(disque.center().x() - 15, disque.top() + 28, 30, 28), 0, 180 * 16);
    // Room for the text, from the column's left edge to 12 pixels before the card's right one. For
    // a card 400 pixels wide, right() is left + 399, which leaves 399 - 12 - 76 = 311 pixels
    // before the text is cut with an ellipsis.
    const int x = carte.left() + 76, largeur = carte.right() - 12 - x;
    QFont gras = option.font;
    gras.setBold(true);
    gras.setPointSizeF(option.font.pointSizeF() + 1);
    p->setFont(gras);
    p->setPen(th.texte);
    p->drawText(
        QRect(x, carte.top() + 8, largeur, 22), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(gras).elidedText(registreReseauScreen::nomComplet(ligne), Qt::ElideRight, largeur));
    p->setFont(option.font);
    p->setPen(th.discret);
    p->drawText(QRect(x, carte.top() + 30, largeur, 20), Qt::AlignLeft | Qt::AlignVCenter,
                option.fontMetrics.elidedText(enTexte::champ(ligne, "section") + QStringLiteral(" / ") +
                                                  enTexte::champ(ligne, "optiona") + QStringLiteral(" / ") +
                                                  enTexte::champ(ligne, "classe"),
                                              Qt::ElideRight, largeur));
    p->drawText(QRect(x, carte.top() + 50, largeur, 20), Qt::AlignLeft | Qt::AlignVCenter,
                option.fontMetrics.elidedText(enTexte::champ(ligne, "code") + QStringLiteral("   ") +
                                                  enTexte::champ(ligne, "tel_tutaire"),
                                              Qt::ElideRight, largeur));
    // The buttons' widths are measured in this font, and eventFilter measures them again at 9
    // points: another size in one place would move the pressed areas away from the painted ones.
    QFont petit = option.font;
    petit.setPointSizeF(9);
    p->setFont(petit);
    const QList<QRect> rects = registreReseauScreen::rectsBoutons(carte, QFontMetrics(petit));
    const QStringList noms = registreReseauScreen::boutons();
    for (int i = 0; i < rects.size(); ++i) {
      QPainterPath b;
      b.addRoundedRect(rects[i], 6, 6);
      p->fillPath(b, i == 0 ? theme::kVertSucces
                            : (theme::estSombre() ? QColor(0x1E, 0x5A, 0xA8) : theme::kBleuMarque));
      p->setPen(Qt::white);
      p->drawText(rects[i], Qt::AlignCenter, noms[i]);
    }
    p->restore();
  }

  // Follows one gesture over three events: the press notes the row, the moves shift its card, and
  // the release decides between a swipe, a button and the card itself. Press and move return false
  // and still reach the view, while a release that belongs to a noted row stops here.
  bool eventFilter(QObject* o, QEvent* e) override {
    // Compared with the pointer kept: the view may be half destroyed when its viewport's last events come.
    if (o != _surface) return false;
    if (e->type() == QEvent::MouseButtonPress) {
      const auto* m = static_cast<QMouseEvent*>(e);
      _appui = m->position().toPoint();
      // Over empty space indexAt gives an invalid index, whose row is -1, so the moves and the
      // release that follow are left to the view.
      _rangGlisse = _vue->indexAt(_appui).row();
      _decalage = 0;
    } else if (e->type() == QEvent::MouseMove && _rangGlisse >= 0) {
      const int dx = static_cast<QMouseEvent*>(e)->position().toPoint().x() - _appui.x();
      // A small tremor leaves the card still: 5 pixels paint no shift, 20 pixels paint a shift of
      // 20.
      _decalage = std::abs(dx) > 8 ? dx : 0;
      _surface->update();
    } else if (e->type() == QEvent::MouseButtonRelease && _rangGlisse >= 0) {
      const auto* m = static_cast<QMouseEvent*>(e);
      const QPoint pos = m->position().toPoint();
      // The gesture's state is copied and cleared before anything is decided, so the card goes
      // back to its place however the release ends.
      const int rang = _rangGlisse;
      _rangGlisse = -1;
      _decalage = 0;
      _surface->update();
      const int dx = pos.x() - _appui.x();
      if (std::abs(dx) > registreReseauScreen::kSeuilGlissement) {
        // Queued, so that the dialog or question opens after the view has finished with this mouse
        // event. The QPointer covers a screen destroyed before the call runs. A positive dx,
        // towards the right, is passed as true.
        QMetaObject::invokeMethod(
            _ecran,
            [e = QPointer(_ecran), rang, fin = dx > 0] {
              if (e) e->glisser(rang, fin);
            },
            Qt::QueuedConnection);
        return true;
      }
      // A press that ends on another card, or below the last one, does nothing: pressed on row 2
      // and released on row 3, it opens neither.
      const QModelIndex index = _vue->indexAt(pos);
      if (!index.isValid() || index.row() != rang) return true;
      const QRect carte = _vue->visualRect(index).adjusted(8, 4, -8, -4);
      QFont f = _vue->font();
      f.setPointSizeF(9);
      // Payment is the default: a press on the card outside both buttons acts like a press on
      // "Payer".
      QString nom = QStringLiteral("Payer");
      const QList<QRect> rects = registreReseauScreen::rectsBoutons(carte, QFontMetrics(f));
      for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos)) nom = registreReseauScreen::boutons().at(i);
      // The row itself is copied into the call, so a reload of the list before it runs cannot
      // change which pupil is opened.
      QMetaObject::invokeMethod(
          _ecran,
          [e = QPointer(_ecran), nom, r = _modele->ligne(rang)] {
            if (e) e->ouvrirParNom(nom, r);
          },
          Qt::QueuedConnection);
      return true;
    }
    return false;
  }

 private:
  RegistreReseauScreen* _ecran;
  ModeleLignes* _modele;
  QListView* _vue;
  QWidget* _surface;
  QPoint _appui;
  // Row of the gesture in progress; -1 between gestures, and after a press outside the cards.
  int _rangGlisse = -1;
  // Shift in pixels painted for that row, positive towards the right; 0 draws the card in its
  // place without a strip.
  int _decalage = 0;
};
}  // namespace

namespace registreReseauScreen {
namespace {
// The detail sheet a fee report came from while it is still open, else the register: looked at after
// each wait, since the sheet may close meanwhile.
QWidget* vueFrais(const QPointer<QWidget>& feuille, QWidget* registre) {
  return feuille && feuille->isVisible() ? feuille.data() : registre;
}

// Which of `boutons` the user picks for a generated file, in a dialog over `hote` (`principal` drawn as
// the main one, each named `prefixe` and its text); empty when dismissed. A long title wraps.
QCoro::Task<QString> choisirAction(QWidget* hote, QString nom, QString titre, QString question,
                                   QStringList boutons, QString principal, QString prefixe, bool titreLong) {
  // The texts are parameters taken by value because the coroutine keeps them in its frame while
  // the dialog is open; a reference to a caller's temporary could dangle after the wait.
  auto* d = new QDialog(hote);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  auto* l = disposition::colonne(d, {24, 20, 24, 16});
  auto* t = new QLabel(titre, d);
  // The long title carries the pupil's names, so it is forced to plain text: a QLabel left to
  // guess may read some characters as markup.
  if (titreLong) {
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
  }
  t->setProperty("role", "titre");
  l->addWidget(t);
  l->addWidget(new QLabel(question, d));
  auto* rang = new QHBoxLayout;
  rang->addStretch(1);
  // The click handlers write to it by reference. That works because it lives in the coroutine's
  // frame, which is kept while the wait for the dialog below is pending.
  QString choix;
  for (const QString& b : boutons) {
    auto* bouton = bouton::simple(b, d, b == principal ? "primaire" : "secondaire", prefixe + b);
    QObject::connect(bouton, &QPushButton::clicked, d, [d, b, &choix] {
      choix = b;
      d->accept();
    });
    rang->addWidget(bouton);
  }
  l->addLayout(rang);
  clavier::retour(d);
  const int r = co_await dialogueDate::attendre(d);
  // The buttons are what accepts the dialog here. Closing it another way gives the empty string,
  // which both callers take as "do nothing".
  if (r != QDialog::Accepted) co_return QString();
  co_return choix;
}

// Both signals are connected whichever report is asked for. open() returns at once, so the dialog
// is handed back while still showing, and the reports start later as tasks from its signals. The
// register is the context of both connections: Qt drops them if it is destroyed.
QDialog* ouvrirFiltres(RegistreReseauScreen* registre, DialogueFiltresReseau::Rapport rapport) {
  auto* d = new DialogueFiltresReseau(registre, rapport);
  QObject::connect(d, &DialogueFiltresReseau::listeDemandee, registre,
                   [registre](QString option, QString section, QString classe, QString frais) {
                     lancerTache(registre->_openListeReport(registre, option, section, classe, frais),
                                 QStringLiteral("Liste des apprenants"));
                   });
  QObject::connect(d, &DialogueFiltresReseau::recouvrementDemande, registre,
                   [registre](QString option, QString section, QString classe, QString critere, QString frais,
                              QString annee) {
                     lancerTache(registre->_openRecouvrementReport(registre, option, section, classe, critere,
                                                                   frais, annee),
                                 QStringLiteral("Rapport de recouvrement"));
                   });
  poserVoile(d);
  d->open();
  return d;
}

// What the payment dialog needs from the screen, given by position: save, reload after a cancelled
// payment, click sound, receipt. The callbacks hold the bare pointer of the screen and are valid
// only while it lives.
DialoguePaiementReseau::Registre registrePaiement(RegistreReseauScreen* registre) {
  return {
      [registre](Row ligne, QString annee) { return registre->enregistrerPaiement(std::move(ligne), annee); },
      [registre] {
        lancerTache(registre->rafraichirDonnees(), QStringLiteral("Registre après un paiement annulé"));
      },
      [registre] { registre->jouerSonClic(); }, [registre] { registre->ouvrirRecu(); }};
}

// `pdf` as a working copy named after `prefixe`; throws when it cannot be written.
QString pdfTemporaire(const QString& prefixe, const QByteArray& pdf) {
  // An empty path is turned into an exception so that the reports can treat a failed write like a
  // failed read of the database, in one catch.
  const QString chemin = copieTravail::ecrire(pdf, prefixe);
  if (chemin.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  return chemin;
}

// A copy of the file at `chemin` in the documents folder under `nomFichier`; empty (and a console line)
// when it cannot be written.
QString copierDansDocuments(const QString& chemin, const QString& nomFichier) {
  const QString copie = QDir(chemins::dossierDocuments(QStringLiteral("Quovane"))).filePath(nomFichier);
  // QFile::copy refuses to overwrite, so a file already there under that name is removed first;
  // otherwise the copy would fail.
  QFile::remove(copie);
  if (QFile::copy(chemin, copie)) return copie;
  journal(QStringLiteral("Copie impossible : ") + copie);
  return {};
}
}  // namespace
}  // namespace registreReseauScreen

RegistreReseauScreen::RegistreReseauScreen(Poste poste, QWidget* parent) : QWidget(parent), _poste(poste) {
  setObjectName(client() ? QStringLiteral("ApprenantsClientScreen")
                         : QStringLiteral("ApprenantsServeurScreen"));
  auto* col = disposition::colonne(this, {}, 0);
  // Must come before the first focus is set below, since it is this call that fills _recherche.
  col->addWidget(_buildAppBar());

  // Rows are identified by their `id`. The name is the one role answered here; the cards are
  // painted from the full row, which the delegate asks of the model itself.
  _modele = new ModeleLignes(
      QStringLiteral("id"),
      [](const Row& r, int, int role) -> QVariant {
        if (role == Qt::DisplayRole) return registreReseauScreen::nomComplet(r);
        return {};
      },
      this);
  _liste = new QListView(this);
  _liste->setObjectName(QStringLiteral("listeApprenantsReseau"));
  _liste->setModel(_modele);
  // Lets the view measure one row and reuse the result for the others, which holds as long as
  // sizeHint gives them the same height.
  _liste->setUniformItemSizes(true);
  _liste->setProperty("role", "transparent");
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Presses get their meaning in the delegate's event filter, so no row has to become selected.
  _liste->setSelectionMode(QAbstractItemView::NoSelection);
  _liste->setMouseTracking(false);
  _liste->setItemDelegate(new DelegueRegistreReseau(this, _modele, _liste));
  col->addWidget(_liste, 1);

  // This text and the loading veil below belong to no layout: they lie over the list, and
  // resizeEvent and afficher() give them its geometry.
  auto* vide = libelle::simple(QStringLiteral("Aucun apprenant à afficher."), this, "discret",
                               QStringLiteral("videApprenantsReseau"));
  vide->setAlignment(Qt::AlignCenter);
  vide->hide();
  _vide = vide;

  _voile = new QWidget(this);
  _voile->setObjectName(QStringLiteral("chargementRegistreReseau"));
  auto* cv = new QVBoxLayout(_voile);
  cv->addWidget(new Anneau(36, _voile), 0, Qt::AlignCenter);
  _voile->hide();

  // Floats over the bottom right corner, outside the layout; resizeEvent places it.
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un apprenant"));
  _ajouter->setObjectName(QStringLiteral("ajouterApprenantReseau"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { showApprenantDialog(); });
  clavier::premierFocus(this, _recherche);

  // Opening steps, none waited for.
  if (client())
    chargerAdresseServeur();
  else
    lancerTache(initializeDatabase(), QStringLiteral("Registre du poste serveur"));
  // The serving post shows its own base; a client post reads the server's.
  if (!client())
    suiviReception::suivre(this, {QStringLiteral("apprenants")}, [this] { return refreshServeur(); });
}

// barreRegistre gives back the back button, the search field and the menu through the pointers
// passed, so the lines after it can use them. The menu's lambda makes one action per text of
// entreesMenu(), and that text is also the key choisirMenu receives.
QWidget* RegistreReseauScreen::_buildAppBar() {
  QToolButton* retour = nullptr;
  QFrame* barre =
      pageEcole::barreRegistre(this, &retour, &_recherche, &_menu, QStringLiteral("menuRegistreReseau"),
                               QStringLiteral("menuEntreesRegistreReseau"), {}, [this](QMenu* m) {
                                 for (const QString& e : entreesMenu())
                                   m->addAction(e, this, [this, e] { choisirMenu(e); });
                               });
  // The keyboard's way back clicks the back button, so both ways of leaving follow one path.
  clavier::retour(this, [retour] { retour->click(); });
  _recherche->setObjectName(QStringLiteral("rechercheApprenantsReseau"));
  _recherche->setPlaceholderText(QStringLiteral("Rechercher un Apprenant..."));
  // textChanged also fires when code sets the text, so a search set by program reloads the list
  // like a typed one.
  connect(_recherche, &QLineEdit::textChanged, this, &RegistreReseauScreen::surRechercheModifiee);
  return barre;
}

void RegistreReseauScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(_liste->geometry());
  _vide->setGeometry(_liste->geometry());
  // The button keeps 20 pixels from the right and bottom edges: on a screen 400 wide, a button 160
  // wide sits at x = 400 - 160 - 20 = 220. raise() keeps it above the list and the overlays.
  if (_ajouter) {
    _ajouter->adjustSize();
    _ajouter->move(width() - _ajouter->width() - 20, height() - _ajouter->height() - 20);
    _ajouter->raise();
  }
}

// The one place where the widgets are brought in line with _rows and _loading. Code that changes
// either of them must call it, or the screen keeps showing the former state.
void RegistreReseauScreen::afficher() {
  // Each reload replaces the whole list: a reset costs far less than matching thousands of rows.
  _modele->remplacer({});
  _modele->remplacer(_rows);
  // While an exchange runs, the veil is shown instead: an empty list then doesn't yet mean that
  // there is no pupil.
  _vide->setVisible(_rows.isEmpty() && !_loading);
  _vide->setGeometry(_liste->geometry());
  _voile->setGeometry(_liste->geometry());
  _voile->setVisible(_loading);
  if (_loading) _voile->raise();
  // Last on purpose: the veil has just been raised, and would otherwise cover the button.
  _ajouter->raise();
}

void RegistreReseauScreen::message(const QString& texte) { BarreMessage::montrer(this, texte, 4000); }

void RegistreReseauScreen::toast(const QString& texte) {
  Avis::erreur(texte, registreReseauScreen::kDureeToast, window());
}

// ---------------------------------------------------------------------------------------------
// List

QCoro::Task<> RegistreReseauScreen::initializeDatabase() { co_await rafraichirDonnees(); }

// The text is stored before the reload, because both refresh paths read _searchText and not a
// parameter. A change starts its own read and cancels none; on a client post, refreshClient sorts
// out the answers.
void RegistreReseauScreen::surRechercheModifiee(const QString& texte) {
  _searchText = texte;
  lancerTache(rafraichirDonnees(), QStringLiteral("Recherche des apprenants"));
}

QCoro::Task<> RegistreReseauScreen::rafraichirDonnees() {
  if (client())
    co_await refreshClient();
  else
    co_await refreshServeur();
}

// A coroutine to match refreshClient, though it waits for nothing: the database is read directly
// in the call. On a failure _rows keeps the former list, which is shown again. listeChargee is
// emitted in both cases and so tells that the read ended, not that it succeeded.
QCoro::Task<> RegistreReseauScreen::refreshServeur() {
  try {
    _rows = registreLocal::rechercher(preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                                      preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")),
                                      _searchText);
  } catch (const std::exception& e) {
    registreReseauScreen::journal(texteErreur(e));
  }
  afficher();
  Q_EMIT listeChargee();
  // This keyword is what makes the body a coroutine; without it the function would have to return
  // a task built by hand.
  co_return;
}

QCoro::Task<> RegistreReseauScreen::refreshClient() {
  QPointer<RegistreReseauScreen> self(this);
  // Numbers the request so that the newest one wins. Typing "ab" sends requests 1 and 2; if 2 is
  // answered first, the answer to 1 finds _demande at 2 and is dropped instead of putting the list
  // for "a" back.
  const int demande = ++_demande;
  const QString route = registreClient::routeApprenants(
      preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
      preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")), _searchText);
  ReponseServeur r = co_await registreReseauScreen::rlc::get(_serverUrl, route);
  if (!self) co_return;
  // Typing sends one request per key: an older answer may come after a newer one.
  if (demande != _demande) {
    // Emitted for a dropped answer too, so that whoever waits for the signal isn't left waiting.
    Q_EMIT listeChargee();
    co_return;
  }
  // Tells an empty list from no list at all: a server without matching pupils gives an empty Rows
  // that replaces the former list, while a failed or unreadable answer leaves nothing here and the
  // former list stays.
  std::optional<Rows> lignes;
  if (r.ok()) {
    QJsonParseError erreur{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
    const QJsonValue liste = doc.object().value(QStringLiteral("apprenants"));
    // The answer must be an object whose `apprenants` is an array. An element that isn't an object
    // is not refused: it becomes an empty row.
    if (erreur.error == QJsonParseError::NoError && doc.isObject() && liste.isArray()) {
      lignes = Rows();
      for (const QJsonValue& v : liste.toArray()) lignes->append(v.toObject().toVariantMap());
    } else {
      // The unreadable answer is rewritten as a failure, so that texteToast below words it in the
      // same way as a network failure.
      r.echec = EchecServeur::ReponseIllisible;
      r.detail = erreur.error != QJsonParseError::NoError
                     ? QStringLiteral("FormatException: ") + erreur.errorString()
                     : QStringLiteral("Réponse inattendue du serveur");
    }
  }
  if (lignes) {
    _rows = std::move(*lignes);
  } else {
    const QString t = registreClient::texteToast(r);
    registreReseauScreen::journal(t);
    toast(t);
  }
  afficher();
  Q_EMIT listeChargee();
}

// ---------------------------------------------------------------------------------------------
// Row actions

void RegistreReseauScreen::ouvrirParNom(const QString& nom, const Row& ligne) {
  // Chooses by the button's text. "Modifier" and "Supprimer" come from the swipes, the others from
  // the card. "Payer" has no test of its own: whatever isn't one of the three names opens the
  // payment.
  if (nom == QStringLiteral("Détail")) {
    _showDetailBottomSheet(ligne);
  } else if (nom == QLatin1String("Modifier")) {
    showApprenantDialog(ligne);
  } else if (nom == QLatin1String("Supprimer")) {
    lancerTache(confirmerSuppression(ligne), QStringLiteral("Suppression d'un apprenant"));
  } else {
    // The lambda captures nothing and takes its arguments by value: the closure is gone when this
    // block ends, and a coroutine that relied on captures would read them after that. It also
    // drops the dialog pointer that showPaymentDialog returns, leaving a plain task to launch.
    const auto ouvrir = [](QPointer<RegistreReseauScreen> e, Row l) -> QCoro::Task<> {
      if (e) co_await e->showPaymentDialog(std::move(l));
    };
    lancerTache(ouvrir(this, ligne), QStringLiteral("Paiement des frais"));
  }
}

void RegistreReseauScreen::glisser(int rang, bool versLaFin) {
  // The rank comes from a queued call, so the list may have changed since the release; an empty
  // row ends the gesture here.
  const Row ligne = _modele->ligne(rang);
  if (ligne.isEmpty()) return;
  ouvrirParNom(versLaFin ? QStringLiteral("Modifier") : QStringLiteral("Supprimer"), ligne);
}

// The row is taken by value, since it must outlast the question, during which the list may be
// reloaded.
QCoro::Task<> RegistreReseauScreen::confirmerSuppression(Row apprenant) {
  QPointer<RegistreReseauScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppressionReseau"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Êtes-vous sûr de vouloir supprimer cet apprenant ?"), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  // The role and the kind of post are checked in deleteApprenant, so a refusal comes after the
  // user has confirmed.
  co_await deleteApprenant(apprenant.value(QStringLiteral("id")).toLongLong());
}

QCoro::Task<> RegistreReseauScreen::deleteApprenant(qint64 id) {
  // The comparison is exact and case-sensitive, and a post with no stored role reads "no": both
  // cases are refused.
  if (PreferencesStore::instance().texte(QStringLiteral("role"), QStringLiteral("no")) !=
      QLatin1String("Admin")) {
    message(QStringLiteral(
        "Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut supprimer."));
    co_return;
  }
  // The listed id is the serving post's: it names no row of this post's own database.
  if (client()) {
    message(QStringLiteral(
        "Suppression impossible sur un poste client : supprimez l'apprenant sur le poste serveur."));
    co_return;
  }
  try {
    registreLocal::supprimer(id);
  } catch (const std::exception& e) {
    // The failure is shown and the list is still reloaded after it, so the cards show what the
    // database holds. The two refusals above leave without a reload, since nothing was tried.
    message(QStringLiteral("Erreur ") + texteErreur(e) + QLatin1Char(' '));
  }
  co_await rafraichirDonnees();
}

// ---------------------------------------------------------------------------------------------
// Form and save

DialogueApprenantReseau* RegistreReseauScreen::showApprenantDialog(std::optional<Row> apprenant) {
  // The form gets its way of saving as a callback: the row and the edit flag go to
  // addOrUpdateApprenant, which picks the path for this kind of post. Calling without a pupil
  // passes an empty optional, for a new one.
  auto* d = new DialogueApprenantReseau(
      this, client(), [this](Row a, bool edition) { return addOrUpdateApprenant(std::move(a), edition); },
      apprenant);
  poserVoile(d);
  d->open();
  return d;
}

QCoro::Task<> RegistreReseauScreen::addOrUpdateApprenant(Row apprenant, bool isUpdate) {
  if (client())
    co_await enregistrerClient(std::move(apprenant), isUpdate);
  else
    enregistrerServeur(std::move(apprenant), isUpdate);
  // Emitted after a refused or failed save as well: it marks the end of the attempt, not its
  // success.
  Q_EMIT enregistrementFini();
}

void RegistreReseauScreen::enregistrerServeur(Row a, bool isUpdate) {
  const QString idm = preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                idSuc = preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"));
  // Used for a new pupil; an edited one keeps the code held in the form's row.
  const QString code = registreLocal::codeDe(horloge::maintenant());
  try {
    if (!isUpdate) {
      // A namesake in the same firm and branch stops the addition before anything is written, and
      // the list isn't reloaded.
      if (!registreLocal::memesNoms(enTexte::champ(a, "nom"), enTexte::champ(a, "postnom"),
                                    enTexte::champ(a, "prenom"), idm, idSuc)
               .isEmpty()) {
        message(QStringLiteral("Un apprenant avec ces informations existe déjà."));
        return;
      }
      a.insert(QStringLiteral("idm"), idm);
      a.insert(QStringLiteral("id_suc"), idSuc);
      a.insert(QStringLiteral("code"), code);
      registreLocal::inserer(a);
      message(QStringLiteral("Apprenant enregistré avec succès!"));
    } else {
      // The pupil's own id is passed so that its row is left out of the search: saving a form with
      // the code unchanged doesn't count as a duplicate.
      if (!registreLocal::memeCode(enTexte::champ(a, "code"), idm, idSuc, enTexte::champ(a, "id"))
               .isEmpty()) {
        message(QStringLiteral("Le code existe déjà."));
        return;
      }
      // The firm and branch of this post replace whatever the form's row carried under these keys.
      a.insert(QStringLiteral("idm"), idm);
      a.insert(QStringLiteral("id_suc"), idSuc);
      registreLocal::modifier(a.value(QStringLiteral("id")).toLongLong(), a);
      message(QStringLiteral("Apprenant modifié avec succès!"));
    }
  } catch (const std::exception& e) {
    registreReseauScreen::journal(texteErreur(e));
    return;
  }
  // Reached after a completed write; a duplicate or an exception has returned before it.
  lancerTache(rafraichirDonnees(), QStringLiteral("Registre du poste serveur"));
}

QCoro::Task<RegistreReseauScreen::Verification> RegistreReseauScreen::verifierLibre(QString adresse,
                                                                                    QString route,
                                                                                    QString pris) {
  // Asks the serving post for duplicates and gives three answers. Libre: go on and save. Echec:
  // the failure has been shown, don't save, but the caller still reloads the list. Arret: a
  // duplicate was announced or the screen is gone, so the caller stops at once.
  QPointer<RegistreReseauScreen> self(this);
  ReponseServeur r = co_await registreReseauScreen::rlc::get(adresse, route);
  if (!self) co_return Verification::Arret;
  if (r.ok()) registreReseauScreen::journal(r.texte());
  QList<Row> doublons;
  // A reply that succeeded but doesn't read as an array is treated as a failure, not as "no
  // duplicate": otherwise a malformed answer would let the save through.
  if (!registreClient::lireTableau(r, &doublons)) {
    registreReseauScreen::echecClient(self, r);
    co_return Verification::Echec;
  }
  if (doublons.isEmpty()) co_return Verification::Libre;
  message(pris);
  co_return Verification::Arret;
}

QCoro::Task<> RegistreReseauScreen::enregistrerClient(Row a, bool isUpdate) {
  QPointer<RegistreReseauScreen> self(this);
  const QString idm = preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                idSuc = preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"));
  const QString code = registreLocal::codeDe(horloge::maintenant());
  // Copied once, so that the duplicate check and the save go to the same server even if the
  // address is changed during a wait.
  const QString adresse = _serverUrl;
  // A row without an id gives 0; the value is used for an edit, in the check and in the update
  // route.
  const qint64 id = a.value(QStringLiteral("id")).toLongLong();
  QString route, pris;
  // The two cases differ in what must be unique: the three names for a new pupil, the code for an
  // edited one. The route and the sentence to show are prepared here so that one check serves
  // both.
  if (!isUpdate) {
    route = registreClient::routeExistsApprenant(enTexte::champ(a, "nom"), enTexte::champ(a, "postnom"),
                                                 enTexte::champ(a, "prenom"), idm, idSuc);
    pris = QStringLiteral("Un apprenant avec ces informations existe déjà.");
  } else {
    registreReseauScreen::journal(QStringLiteral("Existing code Query"));
    route = registreClient::routeExistsCode(enTexte::champ(a, "code"), idm, idSuc, id);
    pris = QStringLiteral("Le code existe déjà.");
  }
  const Verification v = co_await verifierLibre(adresse, route, pris);
  // Leaves without reloading. A failed check is not caught here: it skips the save below and goes
  // on to the reload at the end.
  if (v == Verification::Arret) co_return;
  if (v == Verification::Libre) {
    a.insert(QStringLiteral("idm"), idm);
    a.insert(QStringLiteral("id_suc"), idSuc);
    if (!isUpdate) {
      a.insert(QStringLiteral("code"), code);
      const ReponseServeur ins = co_await registreReseauScreen::rlc::post(
          adresse, QStringLiteral("/insertApprenant"), registreClient::corpsApprenant(a, false), 0);
      // The screen may have been closed while the server was writing: the pupil may be saved by
      // then, but nothing more is shown.
      if (!self) co_return;
      if (ins.ok()) {
        registreReseauScreen::journal(QStringLiteral("Insert Job ") + QString::number(ins.statutHttp) +
                                      QLatin1Char(' ') + ins.texte());
        message(QStringLiteral("Apprenant enregistré avec succès!"));
      } else {
        registreReseauScreen::echecClient(self, ins);
      }
    } else {
      const ReponseServeur maj = co_await registreReseauScreen::rlc::post(
          adresse, registreClient::routeUpdateApprenant(id), registreClient::corpsApprenant(a, true),
          registreReseauScreen::rlc::delaiMs());
      if (!self) co_return;
      if (maj.ok()) {
        registreReseauScreen::journal(QStringLiteral("Update OK: ") + maj.texte());
        message(QStringLiteral("Apprenant modifié avec succès!"));
      } else if (maj.echec == EchecServeur::ErreurHttp) {
        // The server answered with an error status: its text goes to the console and the user gets
        // a short sentence. A failure of another kind takes the general path through echecClient,
        // which words it itself.
        registreReseauScreen::journal(QStringLiteral("Erreur update: ") + maj.texte());
        message(QStringLiteral("Erreur lors de la mise à jour"));
      } else {
        registreReseauScreen::echecClient(self, maj);
      }
    }
  }
  // Reached after a save, a refused save and a failed check alike, so that the list follows what
  // the serving post now holds.
  co_await rafraichirDonnees();
}

// ---------------------------------------------------------------------------------------------
// Detail sheet

QDialog* RegistreReseauScreen::_showDetailBottomSheet(const Row& apprenant) {
  auto* d = new DetailFraisReseauSheet(this, apprenant);
  // The sheet passes itself along as the context of the report. _printFraisDetails receives it as
  // a QPointer and can tell later whether it has been closed, while self covers the loss of the
  // register.
  d->setGenerer([self = QPointer(this), d](const Rows& lignes, const Row& a) {
    if (self) lancerTache(self->_printFraisDetails(d, lignes, a), QStringLiteral("Détail des frais en PDF"));
  });
  d->ouvrir();
  return d;
}

QCoro::Task<> RegistreReseauScreen::_printFraisDetails(QPointer<QWidget> contexte, Rows lignes,
                                                       Row apprenant) {
  QPointer<RegistreReseauScreen> self(this);
  // One moment serves the document and its temporary name, so the two agree even if a second
  // passes between them.
  const QDateTime maintenant = horloge::maintenant();
  const QString chemin =
      copieTravail::ecrireSous(documentsRegistreReseau::fraisDetailsPdf(lignes, apprenant, maintenant),
                               documentsRegistreReseau::nomTemporaireFrais(apprenant, maintenant));
  if (chemin.isEmpty()) {
    registreReseauScreen::journal(QStringLiteral("Erreur d'écriture du PDF : ") + copieTravail::dossier());
    co_return;
  }
  // Kept before the question is asked, so it names the generated file even when the user dismisses
  // the dialog.
  _dernierPdf = chemin;
  const QString noms = documentsRegistreReseau::nomsEleve(apprenant);
  const QStringList actions{QStringLiteral("Partager"), QStringLiteral("Afficher"),
                            QStringLiteral("Sauvegarder")};
  const QString titre = QStringLiteral("Rapport des frais pour ") + noms + QStringLiteral(" généré");
  // Asked over the sheet if it still exists, else over the register. The last argument makes the
  // title wrap, since the pupil's names can make it long.
  const QString choix = co_await registreReseauScreen::choisirAction(
      contexte ? contexte.data() : this, QStringLiteral("actionsFraisReseau"), titre,
      QStringLiteral("Choisissez une action pour ce fichier"), actions, QStringLiteral("Afficher"),
      QStringLiteral("actionFrais_"), true);
  // Dismissed, or gone with the screen: nothing of the screen is touched.
  if (choix.isEmpty() || !self) co_return;
  // May be null, in which case the two ways of viewing below open nothing; sharing doesn't need
  // it.
  auto* nav = Navigateur::de(this);
  if (choix == QLatin1String("Partager")) {
    partage::partagerOuSignaler(registreReseauScreen::vueFrais(contexte, this), chemin,
                                QStringLiteral("Rapport des frais ") + noms,
                                QStringLiteral("Rapport des frais ") + noms);
  } else if (choix == QLatin1String("Afficher")) {
    if (nav) nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
  } else {
    // The storage permission concerns the copy into the documents folder. Sharing and displaying
    // use the working copy and don't ask for it. The request may take a while, hence the new test
    // of self.
    const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
    if (!self) co_return;
    if (!accordee) {
      BarreMessage::montrer(registreReseauScreen::vueFrais(contexte, this),
                            QStringLiteral("Permission de stockage refusée"), 4000);
      co_return;
    }
    // The copy is named from the moment of saving, not from that of the report: the dialogs in
    // between may have stayed open for a long time.
    const QString copie = registreReseauScreen::copierDansDocuments(
        chemin, documentsRegistreReseau::nomCopieFrais(apprenant, horloge::maintenant()));
    if (copie.isEmpty()) co_return;
    // Set after a successful copy, so it doesn't name a file that could not be written.
    _derniereCopie = copie;
    if (nav) nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), copie}});
  }
}

// ---------------------------------------------------------------------------------------------
// Fee payment

QCoro::Task<QDialog*> RegistreReseauScreen::showPaymentDialog(Row apprenant) {
  QPointer<RegistreReseauScreen> self(this);
  const QString idm = preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                idSuc = preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"));
  const QString code = enTexte::champ(apprenant, "code");
  const QString annee = anneeScolaire::courante();
  Rows historique;
  if (!client()) {
    // The paid total is brought up to date from the payment rows before the dialog opens. A
    // failure goes to the console and the dialog opens all the same.
    try {
      registreLocal::majPaye(code, idm, idSuc, annee);
    } catch (const std::exception& e) {
      registreReseauScreen::journal(QStringLiteral("Erreur lors de la récupération de la somme des pv : ") +
                                    texteErreur(e));
    }
    // A try of its own, so that a failure in the update above doesn't prevent the history from
    // being read.
    try {
      historique = registreLocal::ventes(code, idm, idSuc);
    } catch (const std::exception& e) {
      registreReseauScreen::journal(texteErreur(e));
    }
  } else {
    ReponseServeur r =
        co_await registreReseauScreen::rlc::get(_serverUrl, registreClient::routeVentes(code, idm, idSuc), 0);
    if (!self) co_return nullptr;
    // Status 0 means that no HTTP answer came: the dialog isn't opened, since the payment has to
    // be sent to that same server. With an error status or an unreadable list, it opens with an
    // empty history.
    if (r.statutHttp == 0) {
      registreReseauScreen::journal(registreReseauScreen::rlc::texteEchec(r));
      co_return nullptr;
    }
    QList<Row> lignes;
    if (r.ok() && registreClient::lireTableau(r, &lignes))
      historique = lignes;
    else
      registreReseauScreen::journal(QStringLiteral("Erreur ") + QString::number(r.statutHttp) +
                                    QStringLiteral(" : ") + r.texte());
  }
  auto* d = new DialoguePaiementReseau(this, registreReseauScreen::registrePaiement(this), apprenant,
                                       historique, annee);
  poserVoile(d);
  d->open();
  co_return d;
}

QCoro::Task<bool> RegistreReseauScreen::enregistrerPaiement(Row ligne, QString anneeCourante) {
  QPointer<RegistreReseauScreen> self(this);
  // On the serving post the database write decides the result. An exception is what counts as
  // failure: a payment whose `iu` is stored already writes nothing more and still ends in true.
  if (!client()) {
    try {
      registreLocal::insererVente(ligne, anneeCourante);
    } catch (const std::exception& e) {
      registreReseauScreen::journal(texteErreur(e));
      message(QStringLiteral("Erreur ") + texteErreur(e));
      co_return false;
    }
    // The extra check runs for school fee rows. Its result goes to the console and doesn't change
    // the answer, because the payment is stored by now.
    if (enTexte::champ(ligne, "id_categorie") == QLatin1String("FRSC")) {
      const bool nouveau =
          co_await serviceProduitEnAttente().fonctionVerification(enTexte::champ(ligne, "barcode"));
      registreReseauScreen::journal(nouveau ? QStringLiteral("Barcode inséré avec succès")
                                            : QStringLiteral("Barcode existe déjà ou erreur"));
    }
    co_return true;
  }
  // The serving post records first, and the local copy is made after its agreement: a refused
  // payment leaves no row on this post.
  const ReponseServeur r = co_await registreReseauScreen::rlc::post(_serverUrl, QStringLiteral("/ventes"),
                                                                    registreClient::corpsVente(ligne), 0);
  if (!self) co_return false;
  if (!r.ok()) {
    if (r.statutHttp != 0)
      registreReseauScreen::journal(QStringLiteral("❌ Erreur: ") + r.texte() + QStringLiteral(" - ") +
                                    QString::number(r.statutHttp));
    co_return false;
  }
  registreReseauScreen::journal(QStringLiteral("✅ Vente insérée: ") + r.texte());
  // The copy comes without the paid totals, which the serving post keeps. If it fails, true is
  // still returned: a false would tell the dialog that a payment already taken was not recorded.
  try {
    registreLocal::copierVente(ligne);
  } catch (const std::exception& e) {
    // The serving post holds the payment: the receipt still opens.
    registreReseauScreen::journal(texteErreur(e));
  }
  co_return true;
}

void RegistreReseauScreen::jouerSonClic() {
  // The sound is an extra: its failure ends in a toast and doesn't reach the payment dialog that
  // asked for it.
  try {
    LecteurSon::instance().jouer(sons::kLivechat);
  } catch (const std::exception& e) {
    toast(QStringLiteral("Erreur son : ") + texteErreur(e));
  }
}

void RegistreReseauScreen::ouvrirRecu() {
  if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("ImprimerScreen"));
}

// ---------------------------------------------------------------------------------------------
// Class reports

QDialog* RegistreReseauScreen::showListeDialog() {
  return registreReseauScreen::ouvrirFiltres(this, DialogueFiltresReseau::Rapport::Liste);
}

QDialog* RegistreReseauScreen::showRecouvrerAutreDialog() {
  return registreReseauScreen::ouvrirFiltres(this, DialogueFiltresReseau::Rapport::Recouvrement);
}

QCoro::Task<> RegistreReseauScreen::_openListeReport(QPointer<QWidget>, QString option, QString section,
                                                     QString classe, QString frais) {
  // There is no client() test here or in the recovery report: on either kind of post, both read
  // the post's own database.
  auto& p = PreferencesStore::instance();
  const QDateTime maintenant = horloge::maintenant();
  QString chemin;
  // Reading, drawing and writing the file share one try. If a step fails, the reason goes to the
  // console and no dialog is offered, since there is no file.
  try {
    // Mind the order: section, class, option here, but option, section, class for recouvrement()
    // below. They are all strings, so a swap compiles and simply selects other pupils.
    const registreLocal::ListeClasse l = registreLocal::listeClasse(
        p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")), section, classe, option);
    documentsRegistreReseau::EnteteClasse e;
    e.section = section;
    e.option = option;
    e.classe = classe;
    e.annee = anneeScolaire::courante();
    e.garcons = l.garcons;
    e.filles = l.filles;
    // The filter's text becomes a flag of the document: "OUI" gives true, another text false.
    chemin = registreReseauScreen::pdfTemporaire(
        QStringLiteral("liste_apprenants"),
        documentsRegistreReseau::listeApprenantsPdf(l.eleves, e, frais == QLatin1String("OUI"), maintenant));
  } catch (const std::exception& e) {
    registreReseauScreen::journal(QStringLiteral("Liste des apprenants : ") + texteErreur(e));
    co_return;
  }
  co_await offrirRapport(QStringLiteral("Liste générée"),
                         QStringLiteral("Que souhaitez-vous faire avec cette liste ?"), chemin,
                         QStringLiteral("liste_apprenants_"), QStringLiteral("Liste des apprenants"));
}

QCoro::Task<> RegistreReseauScreen::_openRecouvrementReport(QPointer<QWidget>, QString option,
                                                            QString section, QString classe, QString critere,
                                                            QString frais, QString annee) {
  auto& p = PreferencesStore::instance();
  const QDateTime maintenant = horloge::maintenant();
  QString chemin;
  try {
    const registreLocal::Recouvrement r =
        registreLocal::recouvrement(p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")), option,
                                    section, classe, critere, frais, annee);
    // The section, option and class printed are the names the query gave back, not the filter
    // values received. The year is the one chosen in the dialog, whereas the list report prints
    // the current one.
    documentsRegistreReseau::EnteteClasse e;
    e.section = r.nomSection;
    e.option = r.nomOption;
    e.classe = r.nomClasse;
    e.annee = annee;
    e.critere = critere;
    e.nomFrais = r.nomFrais;
    chemin = registreReseauScreen::pdfTemporaire(
        QStringLiteral("recouvrement"), documentsRegistreReseau::recouvrementPdf(r.eleves, e, maintenant));
  } catch (const std::exception& e) {
    registreReseauScreen::journal(QStringLiteral("Rapport de recouvrement : ") + texteErreur(e));
    co_return;
  }
  co_await offrirRapport(QStringLiteral("Rapport généré"),
                         QStringLiteral("Que souhaitez-vous faire avec ce rapport ?"), chemin,
                         QStringLiteral("recouvrement_"), QStringLiteral("Rapport de recouvrement"));
}

// The common end of the two class reports: keep the path, ask what to do, then share the working
// copy or save and display it.
QCoro::Task<> RegistreReseauScreen::offrirRapport(QString titre, QString question, QString chemin,
                                                  QString prefixe, QString textePartage) {
  QPointer<RegistreReseauScreen> self(this);
  _dernierPdf = chemin;
  const QStringList actions{QStringLiteral("AFFICHER"), QStringLiteral("PARTAGER")};
  const QString choix = co_await registreReseauScreen::choisirAction(
      this, QStringLiteral("rapportGenereReseau"), titre, question, actions, QStringLiteral("AFFICHER"),
      QStringLiteral("rapport_"), false);
  if (choix.isEmpty() || !self) co_return;
  // Sharing sends the working copy and leaves nothing in the documents folder.
  if (choix == QLatin1String("PARTAGER")) {
    partage::partagerOuSignaler(this, chemin, textePartage, textePartage);
    co_return;
  }
  // Displaying first saves a copy named by the moment, then opens that copy. The fee report
  // differs: its "Afficher" opens the working copy directly.
  const QString copie = registreReseauScreen::copierDansDocuments(
      chemin, prefixe + horloge::maintenant().toString(formatsDate::kFichierLong) + QStringLiteral(".pdf"));
  // With no copy, the screen announces nothing and opens nothing; copierDansDocuments has written
  // the reason to the console.
  if (copie.isEmpty()) co_return;
  _derniereCopie = copie;
  message(QStringLiteral("Fichier sauvegardé dans ") + copie);
  if (auto* nav = Navigateur::de(this))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), copie}});
}

// ---------------------------------------------------------------------------------------------
// Exchange with the firm's server

// Two exchanges at once would each write the same pupils.
bool RegistreReseauScreen::debuterEchange() {
  // A plain flag is enough, because it is tested and set without a wait in between, on the
  // interface's thread. A true result obliges the caller to reach finirEchange(), or the veil
  // stays and later exchanges are refused.
  if (_echangeEnCours) return false;
  _echangeEnCours = _loading = true;
  afficher();
  return true;
}

void RegistreReseauScreen::finirEchange() {
  // Both flags go down together before the redraw, so that the veil disappears and the empty text
  // can show again.
  _echangeEnCours = _loading = false;
  afficher();
}

QCoro::Task<> RegistreReseauScreen::envoiApprenants() {
  // A second request made while an exchange runs ends here, without a message; the veil is already
  // showing.
  if (!debuterEchange()) co_return;
  QPointer<RegistreReseauScreen> self(this);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm")), idSuc = p.texte(QStringLiteral("idsuc"));
  try {
    // The rows come as bare value lists with the column names given once, which the loop below
    // pairs by index. The condition bears on the firm and the branch alone, so rows of theirs are
    // sent whatever their state.
    const LignesBrutes l = DatabaseService::instance().transaction([&](Executor& ex) {
      return ex.rawQueryListes(QStringLiteral("SELECT * FROM apprenants WHERE idm = ? AND id_suc = ?"),
                               {idm, idSuc});
    });
    // Nothing is sent for an empty register: the exception goes to the catch below, then the
    // exchange is closed as usual.
    if (l.lignes.isEmpty()) throw ErreurMeruva(QStringLiteral("Aucune donnée à synchroniser !"));
    EcrivainJson j;
    j.debutTableau();
    for (const QVariantList& ligne : l.lignes) {
      j.debutObjet();
      for (qsizetype c = 0; c < l.colonnes.size(); ++c) {
        const QVariant v = ligne.value(c);
        j.cle(l.colonnes[c]);
        // A null in the database stays a JSON null, distinct from an empty text. A row shorter
        // than the column list also gives nulls, since value() returns an invalid variant past the
        // end.
        v.isNull() ? j.nul() : j.valeur(v);
      }
      j.finObjet();
    }
    j.finTableau();
    ChampsFormulaire champs;
    // The whole JSON array travels as the text of one form field, next to the firm and the branch.
    champs.append({QStringLiteral("apprenants"), QString::fromUtf8(j.texte())});
    champs.append({QStringLiteral("idm"), idm});
    // The branch is named `idsuc` for this route and `id_suc` for the import's: the two aren't
    // interchangeable.
    champs.append({QStringLiteral("idsuc"), idSuc});
    ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/sync_apprenants.php"), std::move(champs), 10000);
    // Tested before the body is read, so that an HTML error page is reported by its status and not
    // as broken JSON.
    if (r.echec == EchecServeur::ErreurHttp)
      throw ErreurMeruva(QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp));
    r.lireJson();
    r.leverSiEchec();
    // An HTTP success isn't enough: the reply carries its own status, and its message becomes the
    // error's text.
    if (!serveur::status(r.json)) throw ErreurMeruva(serveur::message(r.json));
    if (self) message(QStringLiteral("Apprenants synchronisés en ligne avec succès !"));
  } catch (const std::exception& e) {
    registreReseauScreen::journal(texteErreur(e));
  }
  if (!self) co_return;
  // Reached after success and failure alike, since the catch lets the code go on; it lifts the
  // veil and allows the next exchange.
  finirEchange();
}

QCoro::Task<> RegistreReseauScreen::recevoirApprenants() {
  if (!debuterEchange()) co_return;
  QPointer<RegistreReseauScreen> self(this);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm")), idSuc = p.texte(QStringLiteral("idsuc"));
  // Without both identifiers no request is made, but the code still runs down to finirEchange().
  if (idm.isEmpty() || idSuc.isEmpty()) {
    message(QStringLiteral("Erreur : ID utilisateur ou succursale manquant !"));
  } else {
    try {
      ChampsFormulaire champs;
      champs.append({QStringLiteral("idm"), idm});
      champs.append({QStringLiteral("id_suc"), idSuc});
      // Noted before the request leaves and handed to the merge. Read after the answer, it could
      // already cover acknowledgements that arrived during the wait, and the merge could no longer
      // tell them apart.
      const quint64 depuis = pull::sequenceAcquittements();
      ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
          QStringLiteral("/meruva/mob/recuperer_apprenants.php"), std::move(champs), 20000);
      if (!self) co_return;
      if (r.echec == EchecServeur::DelaiDepasse)
        throw ErreurMeruva(QStringLiteral("Délai d’attente de la requête dépassé"));
      if (r.echec == EchecServeur::ErreurHttp) {
        message(QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp) + QLatin1Char('.'));
      } else {
        r.lireJson();
        r.leverSiEchec();
        const QJsonValue data = r.json.value(QStringLiteral("data"));
        // A refusal by the server and a missing list are treated alike: the server's sentence if
        // it gave one, else a default text. An empty array passes this test: it imports nothing
        // and ends with the success message.
        if (!serveur::status(r.json) || !data.isArray()) {
          const QString m = serveur::message(r.json);
          message(m.isEmpty() ? QStringLiteral("Aucun apprenant trouvé") : m);
        } else {
          // The import is complete before the list is read again, and the success is announced
          // last. Each wait is followed by a test of self, since the user may leave the screen in
          // the meantime.
          co_await importerApprenants(data.toArray(), depuis);
          if (!self) co_return;
          co_await initializeDatabase();
          if (!self) co_return;
          message(QStringLiteral("Apprenants importés avec succès !"));
        }
      }
    } catch (const std::exception& e) {
      // Also reached when a pupil is unreadable in the middle of the import: the ones before it
      // have already gone to the merge, and the list isn't reloaded by this path.
      if (self) message(QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e));
    }
  }
  if (!self) co_return;
  finirEchange();
}

QCoro::Task<> RegistreReseauScreen::importerApprenants(QJsonArray data, quint64 depuis) {
  QPointer<RegistreReseauScreen> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  if (!self) co_return;
  // A pupil is recognised by its code, firm and branch together. The values given to ecrire()
  // below must follow this order of key columns, since they are passed without names.
  FusionRecue fusion(*db, QStringLiteral("apprenants"),
                     {QStringLiteral("code"), QStringLiteral("idm"), QStringLiteral("id_suc")}, depuis);
  for (const QJsonValue& v : data) {
    // One element that isn't an object stops the whole import instead of being skipped.
    if (!v.isObject()) throw ErreurMeruva(QStringLiteral("apprenant illisible"));
    const QJsonObject o = v.toObject();
    const QString code = registreReseauScreen::chaineExigee(o, "code"),
                  idm = registreReseauScreen::chaineExigee(o, "idm"),
                  idSuc = registreReseauScreen::chaineExigee(o, "id_suc");
    Row valeurs;
    // A column the server left out is still put in the row, as an invalid variant, so the merge
    // receives the full set of columns for each pupil.
    for (const char* c : registreReseauScreen::kColonnesImport)
      valeurs.insert(QString::fromLatin1(c), o.value(QLatin1String(c)).toVariant());
    fusion.ecrire({code, idm, idSuc}, valeurs);
    if (client()) {
      // Done on client posts for each pupil received; the answer goes to the console and doesn't
      // stop the import.
      const bool nouveau = co_await serviceProduitEnAttente().fonctionVerification(code);
      registreReseauScreen::journal(nouveau ? QStringLiteral("Barcode inséré avec succès")
                                            : QStringLiteral("Barcode existe déjà ou erreur"));
    }
    // The window repaints between pupils.
    const bool vivant = co_await attendreTantQueVit(this, std::chrono::milliseconds(0));
    // The screen may have been closed during that turn of the event loop: the rest of the pupils
    // are then not imported.
    if (!vivant || !self) co_return;
  }
}

// ---------------------------------------------------------------------------------------------
// Menu

QStringList RegistreReseauScreen::entreesMenu() const {
  // These texts are compared word for word in choisirMenu: an entry changed in one place alone
  // would do nothing when chosen. The server's address is offered on client posts, because a
  // serving post reads its own database.
  QStringList e{QStringLiteral("Importer les Apprenants"), QStringLiteral("Exporter les Apprenants"),
                QStringLiteral("Envoyer SMS ou Email aux Parents"), QStringLiteral("Liste des Apprenants"),
                QStringLiteral("Recouvrement")};
  if (client()) e << QStringLiteral("Configurer Serveur");
  return e;
}

QString RegistreReseauScreen::adresseMessages() const {
  QUrlQuery q;
  // Each preference is sent under its own name, with "no" when it isn't set.
  for (const char* cle : {"secteur", "idm", "idsuc"})
    q.addQueryItem(QString::fromLatin1(cle),
                   preference::texte(QString::fromLatin1(cle), QStringLiteral("no")));
  q.addQueryItem(QStringLiteral("categorie"), QStringLiteral("parents"));
  QUrl u = ServeurClient::url(QStringLiteral("/meruva/mob/connexion_envoisms.php"));
  u.setQuery(q);
  // Fully encoded, so that the text can be turned back into a QUrl by the caller without loss: a
  // space in a value travels as %20.
  return u.toString(QUrl::FullyEncoded);
}

void RegistreReseauScreen::choisirMenu(const QString& entree) {
  // The web page and the address dialog open without a navigator; the other entries are ignored
  // when there is none.
  auto* nav = Navigateur::de(this);
  if (entree == QLatin1String("Envoyer SMS ou Email aux Parents")) {
    feuillesClients::ouvrirPage(this, QUrl(adresseMessages()));
  } else if (entree == QLatin1String("Configurer Serveur")) {
    montrerAdresseServeur();
  } else if (nav) {
    if (entree == QLatin1String("Liste des Apprenants"))
      showListeDialog();
    else if (entree == QLatin1String("Recouvrement"))
      showRecouvrerAutreDialog();
    else if (entree == QLatin1String("Importer les Apprenants"))
      lancerTache(recevoirApprenants(), QStringLiteral("Import des apprenants"));
    else if (entree == QLatin1String("Exporter les Apprenants"))
      lancerTache(envoiApprenants(), QStringLiteral("Export des apprenants"));
  }
}

// ---------------------------------------------------------------------------------------------
// Server address (client post)

void RegistreReseauScreen::chargerAdresseServeur() {
  _serverUrl = PreferencesStore::instance().texte(QStringLiteral("server_url"));
  // An empty stored address counts as unknown. No list is then requested; it is loaded once an
  // address has been given and verifierServeur has reached the server.
  _serverUrlKnown = !_serverUrl.isEmpty();
  afficher();
  // Called from the constructor, so the address dialog is queued: it opens once the event loop
  // runs, after the screen has been fully built.
  if (_serverUrlKnown)
    lancerTache(initializeDatabase(), QStringLiteral("Registre du poste client"));
  else
    QMetaObject::invokeMethod(
        this, [this] { montrerAdresseServeur(); }, Qt::QueuedConnection);
}

QDialog* RegistreReseauScreen::montrerAdresseServeur() {
  // One address dialog at a time: asking again from the menu gives back the one already open.
  if (_dialogueAdresse) return _dialogueAdresse;
  QPointer<RegistreReseauScreen> self(this);
  // Two callbacks: the first puts the new address into the screen, the second starts the check of
  // it. Both hold a QPointer, since the dialog may answer after the screen is gone.
  auto* d = dialogueAdresseServeur::nouveau(
      this, {.suffixe = QStringLiteral("Registre"),
             .enregistree =
                 [self](const QString& adresse) {
                   if (!self) return;
                   self->_serverUrl = adresse;
                   self->_serverUrlKnown = true;
                   self->afficher();
                 },
             .apres =
                 [self](const QString& adresse) {
                   if (self)
                     lancerTache(self->verifierServeur(adresse),
                                 QStringLiteral("Vérification du serveur local"));
                 }});
  _dialogueAdresse = d;
  d->setAttribute(Qt::WA_DeleteOnClose);
  poserVoile(d);
  d->open();
  return d;
}

QCoro::Task<> RegistreReseauScreen::verifierServeur(QString url) {
  QPointer<RegistreReseauScreen> self(this);
  // A plain read serves as the connection test. The address comes as a parameter, so the one being
  // tested stays the same even if _serverUrl changes during the wait.
  const ReponseServeur r = co_await registreReseauScreen::rlc::get(url, QStringLiteral("/utilisateurs"));
  if (r.ok()) {
    registreReseauScreen::journal(QStringLiteral("✅ Connexion réussie au serveur."));
    // A successful answer is the one outcome that reloads the list; after a failure the cards stay
    // as they were.
    if (self) co_await self->rafraichirDonnees();
  } else if (r.echec == EchecServeur::ErreurHttp && r.statutHttp == 401) {
    // Not paired: the post's own words say what to do.
    const QString texte = registreReseauScreen::rlc::texteEchec(r).mid(QStringLiteral("Exception: ").size());
    // The first 11 characters, the length of "Exception: ", have been cut off so that the user
    // reads just the sentence.
    registreReseauScreen::journal(QStringLiteral("❌ ") + texte);
    if (self) self->message(texte);
  } else if (r.echec == EchecServeur::ErreurHttp) {
    // The other error statuses. The test for 401 has to come before this one, which would
    // otherwise take it as well.
    registreReseauScreen::journal(QStringLiteral("❌ Réponse du serveur non valide : ") +
                                  QString::number(r.statutHttp));
  } else if (r.echec == EchecServeur::DelaiDepasse) {
    registreReseauScreen::journal(QStringLiteral("⏱️ Le serveur a mis trop de temps à répondre."));
  } else {
    registreReseauScreen::journal(QStringLiteral("⚠️ Erreur lors de la connexion : ") +
                                  registreReseauScreen::rlc::texteEchec(r));
  }
}
