/*
 * Records one takings entry of the bus service: course, client, currency, amount, date and time,
 * with an optional bus. The read-only fields open a picker through the event filter, and each
 * picker is a coroutine that writes its answer back into the field. The client is typed or picked
 * from suggestions, and a generation counter ties the client number to the name now shown. Saving
 * checks the fields, builds a line from their texts and the chosen rows, and hands it to the data
 * object. The form can be destroyed during any wait, so the coroutines hold a QPointer to it and
 * test it before touching members again.
 */
#include "secteurs/transport/entree_form.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/location_bus_donnees.h"
#include "secteurs/transport/transport_api.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_suggestions.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace entreeForm {
namespace {
// A takings line: nothing earned is no entry.
lecteurNombre::ReglesMontant reglesMontant() {
  lecteurNombre::ReglesMontant r;
  // The same rules serve verifier() and enregistrer(), which must agree: the second dereferences
  // the amount that the first accepted.
  r.nonNul = true;
  return r;
}
}  // namespace
}  // namespace entreeForm

EntreeForm::EntreeForm(std::function<void()> surEnregistre, QString modeDonnees, QString chemin,
                       QWidget* parent)
    : QWidget(parent), _surEnregistre(std::move(surEnregistre)) {
  setObjectName(QStringLiteral("EntreeForm"));
  // Both identifiers are read before the data object is created, because it receives them; they
  // also go into each saved line.
  _idm = preference::texte(QStringLiteral("idm"));
  _idSuc = preference::texte(QStringLiteral("idsuc"));
  // Only the exact text "oui" counts as online. The flag decides here whether a failed read is
  // reported; the data object gets the mode itself.
  _enLigne = modeDonnees == QLatin1String("oui");
  _donnees = LocationBusDonnees::creer(modeDonnees, {_idm, _idSuc}, chemin);

  auto* racine = disposition::colonne(this, {});
  auto* defile = defilement::zone(this);
  _colonne = surface::fond(nullptr, "transparent");
  // champ() and selecteur() append to this layout, so it must exist before the first of them is
  // called, and the order of the calls below is the order on screen.
  auto* col = disposition::colonne(_colonne, {4, 4, 8, 12}, 4);
  // The scroll area takes ownership of the column, which was created without a parent. The layout
  // is installed beforehand because QScrollArea needs it there to show the widget.
  defile->setWidget(_colonne);
  racine->addWidget(defile);

  _champService = selecteur(QStringLiteral("service"), QStringLiteral("Course / Service *"),
                            QStringLiteral("Cliquez pour sélectionner"));
  _champBus = selecteur(QStringLiteral("bus"), QStringLiteral("Bus"),
                        QStringLiteral("Cliquez pour sélectionner un bus"));
  _client =
      new ChampSuggestions([this](QString t) { return _donnees->chercherClients(t); },
                           {QStringLiteral("Client *"), QStringLiteral("Rechercher un client")}, _colonne);
  _client->champ()->setObjectName(QStringLiteral("client"));
  // Its label in the same small type as the other fields'.
  for (QLabel* l : _client->findChildren<QLabel*>()) l->setProperty("role", "petit");
  _client->champ()->setAccessibleName(QStringLiteral("Client *"));
  col->addSpacing(6);
  col->addWidget(_client);
  // textChanged also fires when the text is set by code. Picking a suggestion therefore first
  // clears the old client number here, and the click handler below then looks up the new one.
  connect(_client->champ(), &QLineEdit::textChanged, this, &EntreeForm::surTexteClient);
  // After the field's own handler, which has put the name in the field and emptied the list (the
  // item is gone by now).
  connect(_client->liste(), &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
    lancerTache(choisirClient(_client->champ()->text()), QStringLiteral("Client"));
  });
  _champIu = champ(QStringLiteral("iuClient"), QStringLiteral("N° client (IU)"),
                   QStringLiteral("Sera rempli automatiquement"));
  // The number is filled in only by choisirClient(); without focus, the field is also skipped by
  // Tab.
  _champIu->setReadOnly(true);
  _champIu->setFocusPolicy(Qt::NoFocus);
  _champDevise =
      selecteur(QStringLiteral("devise"), QStringLiteral("Devise *"), QStringLiteral("Cliquez pour choisir"));
  _champMontant = champ(QStringLiteral("montant"), QStringLiteral("Montant *"), QString());
  _champMontant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _champDate = selecteur(QStringLiteral("date"), QStringLiteral("Date de l'opération"), QString());
  _champHeure = selecteur(QStringLiteral("heure"), QStringLiteral("Heure"),
                          QStringLiteral("Cliquez pour choisir l'heure"));
  // One reading of the clock serves both fields, so the date and the time cannot fall on two sides
  // of midnight.
  const QDateTime maintenant = horloge::maintenant();
  _champDate->setText(maintenant.toString(formatsDate::kJourStocke));
  _champHeure->setText(maintenant.toString(formatsDate::kHeure));

  col->addSpacing(14);
  _bouton = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer l'entrée"), _colonne), "primaire",
                          QStringLiteral("enregistrer"), 44);
  col->addWidget(_bouton);
  col->addStretch(1);
  connect(_bouton, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Entrée bus")); });
  // Enter in the amount goes through the button, so it follows the same path as a click and does
  // nothing while the button is disabled.
  connect(_champMontant, &QLineEdit::returnPressed, _bouton, &QPushButton::click);
  clavier::premierFocus(this, _champService);
}

EntreeForm::~EntreeForm() = default;

QLineEdit* EntreeForm::champ(const QString& nom, const QString& libelle, const QString& indice) {
  // The cast relies on the column having been given a vertical layout by the constructor.
  auto* col = static_cast<QVBoxLayout*>(_colonne->layout());
  col->addSpacing(6);
  col->addWidget(libelle::simple(libelle, _colonne, "petit"));
  auto* c = new QLineEdit(_colonne);
  c->setObjectName(nom);
  c->setPlaceholderText(indice);
  c->setAccessibleName(libelle);
  c->setMinimumHeight(40);
  col->addWidget(c);
  return c;
}

// Makes a field that is chosen, not typed. A new one also needs its own branch in eventFilter(),
// which recognises fields by the member holding them; without it, the event goes on to the base
// class.
QLineEdit* EntreeForm::selecteur(const QString& nom, const QString& libelle, const QString& indice) {
  QLineEdit* c = champ(nom, libelle, indice);
  c->setReadOnly(true);
  c->setCursor(Qt::PointingHandCursor);
  // The drop-down mark of a field that opens a choice.
  auto* marque = new QAction(iconeTheme([](QPainter& g, const QSizeF& t, const QColor& couleur) {
                               // The mark is drawn on a 20 x 20 grid scaled to the icon: at 40 x
                               // 40 the factor is 2, and the tip (10, 12) lands on (20, 24).
                               g.scale(t.width() / 20, t.height() / 20);
                               g.setPen(QPen(couleur, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                               g.drawPolyline(QPolygonF{QPointF(6, 8), QPointF(10, 12), QPointF(14, 8)});
                             }),
                             QString(), c);
  // The arrow is a button of its own inside the field, so a click on it does not reach the field's
  // filter. A mouse release is made up and given to eventFilter() directly, so that arrow and
  // field open the same picker.
  connect(marque, &QAction::triggered, c, [this, c] {
    QMouseEvent clic(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    eventFilter(c, &clic);
  });
  c->addAction(marque, QLineEdit::TrailingPosition);
  c->installEventFilter(this);
  return c;
}

bool EntreeForm::eventFilter(QObject* objet, QEvent* e) {
  const bool clic = e->type() == QEvent::MouseButtonRelease;
  // The type is tested before the cast, as only a key event may be read as one. Space and Down
  // open the picker from the keyboard; other keys, Tab among them, pass through.
  const bool touche = e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space ||
                                                        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down);
  if (clic || touche) {
    if (objet == _champService)
      lancerTache(choisirService(), QStringLiteral("Service"));
    else if (objet == _champBus)
      lancerTache(choisirBus(), QStringLiteral("Bus"));
    else if (objet == _champDevise)
      lancerTache(choisirDevise(), QStringLiteral("Devise"));
    else if (objet == _champDate)
      lancerTache(choisirDate(), QStringLiteral("Date"));
    else if (objet == _champHeure)
      lancerTache(choisirHeure(), QStringLiteral("Heure"));
    else
      return QWidget::eventFilter(objet, e);
    // The event is consumed once its picker has started, so the field does not handle it too.
    return true;
  }
  return QWidget::eventFilter(objet, e);
}

// Shows one button per card and returns the index of the one pressed, or nullopt when the sheet is
// dismissed. Callers use that index on their own list, so the cards must keep its order and
// number.
QCoro::Task<std::optional<int>> EntreeForm::feuille(QString nom, QString titre,
                                                    QList<QPair<QString, QString>> cartes) {
  QVBoxLayout* corps = nullptr;
  QDialog* d = elementsTransport::feuille(this, nom, titre, &corps);
  // Shared between the coroutine and the buttons' handlers, so the result outlives whichever of
  // them ends first.
  auto choisi = std::make_shared<std::optional<int>>();
  for (int i = 0; i < cartes.size(); ++i) {
    auto* b = new QPushButton(d);
    b->setObjectName(QStringLiteral("choix_") + QString::number(i));
    b->setProperty("role", "carte");
    b->setAccessibleName(cartes[i].first);
    // A card with no second text is 48 high, one with details under the name 64.
    b->setMinimumHeight(cartes[i].second.isEmpty() ? 48 : 64);
    // The name in bold, its details under it; the labels leave the clicks to the card.
    auto* l = disposition::colonne(b, {14, 8, 14, 8}, 2);
    auto* titre = libelle::simple(cartes[i].first, b, {}, QStringLiteral("titreChoix"));
    police::gras(titre);
    titre->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(titre);
    if (!cartes[i].second.isEmpty()) {
      auto* ligne = libelle::simple(cartes[i].second, b, "discret", QStringLiteral("ligneChoix"));
      ligne->setAttribute(Qt::WA_TransparentForMouseEvents);
      l->addWidget(ligne);
    }
    // The index is captured by value, since the loop variable has moved on by the time of the
    // click. The choice is stored before accept(), which ends the wait.
    connect(b, &QPushButton::clicked, d, [d, choisi, i] {
      *choisi = i;
      d->accept();
    });
    corps->addWidget(b);
  }
  corps->addStretch(1);
  if (QWidget* w = window()) {
    // The sheet takes 70 % of the window's height, at least 240, and at most 680 of its width,
    // centred against the bottom edge. In a 1000 x 800 window it is 680 x 560 at (160, 240); at a
    // height of 300, the 210 computed is raised to 240.
    const int h = std::max(w->height() * 7 / 10, 240);
    const int l = std::min(w->width(), 680);
    d->setGeometry(QRect(w->mapToGlobal(QPoint((w->width() - l) / 2, w->height() - h)), QSize(l, h)));
  }
  // The dialog is not touched after this wait; the answer is read from the shared value.
  co_await dialogueDate::attendre(d);
  co_return *choisi;
}

// Awaits a read and filters its outcomes: nullopt when it failed, found nothing or outlived the
// form. Callers thus receive a list with at least one row, and the messages are already shown.
QCoro::Task<std::optional<Rows>> EntreeForm::lignesChoix(QCoro::Task<Rows> lecture, QString echec,
                                                         QString vide) {
  QPointer<EntreeForm> self(this);
  Rows lignes;
  try {
    lignes = co_await std::move(lecture);
  } catch (const std::exception& e) {
    // A failed read of the device shows nothing; the server's says why.
    if (self && _enLigne) Avis::erreur(echec + texteErreur(e), 3000, window());
    co_return std::nullopt;
  }
  // The form may have gone during the read, and window() below needs it.
  if (!self) co_return std::nullopt;
  if (lignes.isEmpty()) {
    Avis::succes(vide, 3000, window());
    co_return std::nullopt;
  }
  co_return lignes;
}

QCoro::Task<> EntreeForm::choisirService() {
  QPointer<EntreeForm> self(this);
  const std::optional<Rows> lus =
      co_await lignesChoix(_donnees->produits(), QStringLiteral("Erreur chargement produits: "),
                           QStringLiteral("Aucun produit disponible"));
  if (!self || !lus) co_return;
  const Rows& produits = *lus;
  QList<QPair<QString, QString>> cartes;
  for (const Row& p : produits) {
    const QString nom = enTexte::champ(p, "produit");
    // "Sans nom" is for the card only: the field receives the row's own name, so a nameless
    // product leaves it empty and verifier() refuses it.
    cartes.append({nom.isEmpty() ? QStringLiteral("Sans nom") : nom,
                   montants::formatMontant(TransportApi::nombre(p.value(QStringLiteral("pv"))),
                                           enTexte::champ(p, "devise"))});
  }
  auto choix = feuille(QStringLiteral("selecteurService"),
                       QStringLiteral("Sélectionner une course ou un service"), cartes);
  const std::optional<int> i = co_await std::move(choix);
  if (!self || !i) co_return;
  // The whole row is kept beside the field's text, because the saved line takes both.
  _service = produits.at(*i);
  _champService->setText(enTexte::champ(_service, "produit"));
  // Choosing a service replaces any currency and amount already entered with the product's own;
  // both can still be changed afterwards.
  _champDevise->setText(enTexte::champ(_service, "devise"));
  _champMontant->setText(montants::formatSimple(TransportApi::nombre(_service.value(QStringLiteral("pv")))));
  // Three fields were just filled, so an error left on them by an earlier attempt to save no
  // longer applies.
  for (QWidget* c : {static_cast<QWidget*>(_champService), static_cast<QWidget*>(_champDevise),
                     static_cast<QWidget*>(_champMontant)})
    erreurChamp::effacer(c);
}

QCoro::Task<> EntreeForm::choisirBus() {
  QPointer<EntreeForm> self(this);
  const std::optional<Rows> lus = co_await lignesChoix(
      _donnees->bus(), QStringLiteral("Erreur chargement bus: "), QStringLiteral("Aucun bus disponible"));
  if (!self || !lus) co_return;
  const Rows& bus = *lus;
  QList<QPair<QString, QString>> cartes;
  for (const Row& b : bus) {
    const QString plaque = enTexte::champ(b, "immatriculation");
    // Trimming removes the blank left when the make or the model is missing. With neither, the
    // text is empty and the card has no second line.
    cartes.append({plaque.isEmpty() ? QStringLiteral("N/A") : plaque,
                   (enTexte::champ(b, "marque") + QLatin1Char(' ') + enTexte::champ(b, "modele")).trimmed()});
  }
  auto choix = feuille(QStringLiteral("selecteurBus"), QStringLiteral("Sélectionner un bus"), cartes);
  const std::optional<int> i = co_await std::move(choix);
  if (!self || !i) co_return;
  _bus = bus.at(*i);
  // No error mark to clear here: the bus is optional and verifier() does not check it.
  _champBus->setText(enTexte::champ(_bus, "immatriculation"));
}

QCoro::Task<> EntreeForm::choisirDevise() {
  QPointer<EntreeForm> self(this);
  const QStringList& devises = devisesEntreprise::toutes();
  QList<QPair<QString, QString>> cartes;
  // The currencies are at hand, so there is no read to await. Their cards have no second text and
  // take the low height.
  for (const QString& d : devises) cartes.append({d, QString()});
  auto choix = feuille(QStringLiteral("selecteurDevise"), QStringLiteral("Devise"), cartes);
  const std::optional<int> i = co_await std::move(choix);
  if (!self || !i) co_return;
  _champDevise->setText(devises.at(*i));
  erreurChamp::effacer(_champDevise);
}

QCoro::Task<> EntreeForm::choisirDate() {
  QPointer<EntreeForm> self(this);
  // The picker is given today's date whatever the field shows, and dismissing it leaves the field
  // unchanged.
  auto choix = dialogueDate::choisir(this, QStringLiteral("Date de l'opération"),
                                     horloge::maintenant().date(), QDate(2000, 1, 1), QDate(2100, 1, 1));
  const std::optional<QDate> d = co_await std::move(choix);
  // The field holds the storage format, since enregistrer() sends its text as it stands.
  if (self && d) _champDate->setText(d->toString(formatsDate::kJourStocke));
}

QCoro::Task<> EntreeForm::choisirHeure() {
  QPointer<EntreeForm> self(this);
  const QTime maintenant = horloge::maintenant().time();
  auto choix =
      dialogueHeure::choisir(this, QStringLiteral("Heure"), QTime(maintenant.hour(), maintenant.minute()));
  const std::optional<QTime> h = co_await std::move(choix);
  if (self && h) _champHeure->setText(h->toString(formatsDate::kHeure));
}

// Blanks around the chosen name do not count: after "Dupont", typing "Dupont " keeps the number,
// while "Dupon" clears it.
void EntreeForm::surTexteClient(const QString& texte) {
  // The number belongs to the name chosen: any other text is another client, unknown yet.
  if (_nomChoisi && texte.trimmed() == *_nomChoisi) return;
  _nomChoisi.reset();
  _iuClient.clear();
  _champIu->clear();
  // Makes any lookup still running obsolete, so its answer cannot fill in a number for the former
  // text.
  ++_generationClient;
}

QCoro::Task<> EntreeForm::choisirClient(QString nom) {
  QPointer<EntreeForm> self(this);
  // Each lookup takes a new number and applies its answer only if that number is still current. If
  // "A" is looked up as 5, picking "B" raises the counter to 6 on the text change and to 7 on its
  // own lookup, so the late answer for "A" is dropped.
  const int generation = ++_generationClient;
  QString iu;
  try {
    iu = co_await _donnees->iuClientParNom(nom);
  } catch (const std::exception&) {
    // A failed lookup stays silent: the number remains blank, and the client can still be saved by
    // name.
    co_return;
  }
  // Another name typed meanwhile: this answer is for a client no longer shown.
  if (!self || generation != _generationClient || _client->champ()->text().trimmed() != nom.trimmed())
    co_return;
  // Recording the name is what lets surTexteClient() keep the number while the text stays the
  // same.
  _nomChoisi = nom.trimmed();
  _iuClient = iu;
  _champIu->setText(iu);
}

// Every check runs even after a failure, so all the missing fields are marked at once. Date and
// time are left out: they are prefilled and can only be changed through their pickers.
bool EntreeForm::verifier() {
  bool ok = true;
  const auto exiger = [&](QLineEdit* c, const QString& message) {
    if (!c->text().trimmed().isEmpty()) return;
    erreurChamp::montrer(c, message);
    ok = false;
  };
  exiger(_champService, QStringLiteral("Course ou service requis"));
  exiger(_client->champ(), QStringLiteral("Client requis"));
  exiger(_champDevise, QStringLiteral("Devise requise"));
  exiger(_champMontant, QStringLiteral("Montant requis"));
  // A blank amount has already received its "requis" message, so only a filled one is parsed.
  if (!_champMontant->text().trimmed().isEmpty() &&
      !erreurChamp::lireMontant(_champMontant, QStringLiteral("Montant"), entreeForm::reglesMontant()))
    ok = false;
  return ok;
}

QCoro::Task<> EntreeForm::enregistrer() {
  QPointer<EntreeForm> self(this);
  // The write suspends and the interface stays live meanwhile; this flag keeps a second call from
  // recording the entry twice.
  if (_enregistrement) co_return;
  if (!verifier()) co_return;
  if (_champService->text().isEmpty()) {
    Avis::erreur(QStringLiteral("Veuillez sélectionner un produit"), 3000, window());
    co_return;
  }
  if (_client->champ()->text().isEmpty()) {
    Avis::erreur(QStringLiteral("Veuillez sélectionner un client"), 3000, window());
    co_return;
  }
  _enregistrement = true;
  _bouton->setOccupe(true);
  QString echec;
  try {
    SaisieLocation s;
    s.service = _champService->text();
    s.client = _client->champ()->text();
    // Empty when the name was typed without being picked, or when its lookup has not answered; the
    // save is not refused for that.
    s.iuClient = _iuClient;
    s.devise = _champDevise->text();
    // Dereferenced without a test because verifier() has just accepted this text under the same
    // rules, and nothing has suspended since that could let it change.
    s.montant = *lecteurNombre::montant(_champMontant->text(), {}, entreeForm::reglesMontant());
    s.date = _champDate->text();
    s.heure = _champHeure->text();
    s.serviceChoisi = _service;
    s.bus = _champBus->text();
    s.busChoisi = _bus;
    const ligneVenteTransport::Ligne ligne =
        locationBus::ligne(s, horloge::maintenant(), _idm, _idSuc, preference::texte(QStringLiteral("email")),
                           preference::texte(QStringLiteral("nom")));
    // The only suspension of the save. The line is complete before it, and the form may no longer
    // exist after it.
    co_await _donnees->ajouterOperation(ligne);
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (!echec.isEmpty()) {
    // On failure the fields keep their contents and the button is released, so the user can try
    // again. If the form is gone, the error is not shown.
    if (self) {
      Avis::erreur(QStringLiteral("Erreur: ") + echec, 3000, window());
      _enregistrement = false;
      _bouton->setOccupe(false);
    }
    co_return;
  }
  QWidget* fenetre = self ? window() : nullptr;
  if (_surEnregistre && self) _surEnregistre();
  Avis::succes(QStringLiteral("Enregistrée avec succès"), 3000, fenetre);
  // The callback may itself have closed the form, so it is tested again before the flag and the
  // button are reset.
  if (!self) co_return;
  _enregistrement = false;
  _bouton->setOccupe(false);
}
