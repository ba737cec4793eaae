/*
 * Declares the widget that shows the product cards and the profile form, and starts the work done
 * on them. Its longer actions are coroutines that return a task, so the members they use can
 * change, or the widget can go, while one is suspended.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "ui/declarations_widgets.h"

// A forward declaration is enough here, because the header only holds a pointer to this type.
class ChampTelephoneWhatsapp;

// The label tool's only screen: its product cards and its profile, without any sign-in.
class BrivexBareCodeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit BrivexBareCodeScreen(QWidget* parent = nullptr);
  ~BrivexBareCodeScreen() override;

  bool chargement() const { return _loading; }
  bool occupe() const { return _busy; }
  // Returns the member itself, not a copy, so a reference kept by the caller follows later changes
  // and ends with the screen.
  const Rows& cartes() const { return _cartes; }

  QCoro::Task<> _menu(QString choix);
  // An absent card is nullopt, which stays distinct from a card whose map is empty.
  QCoro::Task<> _formulaire(std::optional<Row> produit = std::nullopt);
  // The card is taken by value: the coroutine keeps its own copy, which survives a suspension even
  // if _cartes is replaced.
  QCoro::Task<> _etiquette(Row carte);
  QCoro::Task<> _supprimer(Row carte);
  QCoro::Task<> _enregistrerProfil();
  QCoro::Task<> _envoyer();
  QCoro::Task<> _recuperer();
  QCoro::Task<> _importer();
  QCoro::Task<> _exporterExcel();
  QCoro::Task<> _exporterPdf();
  // Tests answer the file picker.
  static void definirChoixFichier(std::function<QString(QWidget*)> choix);
  // "1 234.5 USD": the label's price text, empty when the price is no number above 0.
  static QString textePrix(const QString& prix, const QString& devise);

 private:
  QCoro::Task<> _charger();
  Rows _cartesAExporter();
  QCoro::Task<> _synchroniser(QString verbe, std::function<QCoro::Task<int>()> appel,
                              std::function<QString(int)> bilan, QString echec);
  void _rafraichirListe();
  void afficherCartes();
  QWidget* _carteProduit(const Row& carte);
  QWidget* _listeVide();
  QWidget* _vueProduits();
  QWidget* _vueProfil();
  void _dire(const QString& texte, std::optional<QColor> fond = std::nullopt);
  void setBusy(bool oui);

  // Starts true, so chargement() answers true from construction until the flag is cleared.
  bool _loading = true;
  bool _busy = false;
  Rows _cartes;
  QString _whatsapp;
  bool _whatsappValide = true;

  QStackedWidget* _pile = nullptr;
  QTabWidget* _onglets = nullptr;
  QLineEdit* _recherche = nullptr;
  QVBoxLayout* _liste = nullptr;
  QPushButton* _nouveau = nullptr;
  QLineEdit* _entreprise = nullptr;
  QLineEdit* _email = nullptr;
  QComboBox* _devise = nullptr;
  QPushButton* _enregistrer = nullptr;
  QVBoxLayout* _profil = nullptr;
  ChampTelephoneWhatsapp* _champWhatsapp = nullptr;
};
