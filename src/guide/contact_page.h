#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPair>
#include <QWidget>

#include "guide/contact_meruva.h"

class BoutonOccupe;
class QBoxLayout;
class QLabel;

// "Contactez-nous": the maker's details with a card each to call, chat on WhatsApp or write.
class ContactPage : public QWidget {
 public:
  explicit ContactPage(QWidget* parent = nullptr);
  // key=value pairs joined by "&", each side percent-encoded as a URI component (space as %20).
  static QString encodeQueryParameters(const QList<QPair<QString, QString>>& parametres);
  const contactMeruva::Coordonnees& coordonnees() const { return _c; }
  bool chargement() const { return _chargement; }
  bool cotesACote() const;

 protected:
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QCoro::Task<> fetchContactDetails();
  void _callPhoneNumber(const QString& numero);
  void _openWhatsApp();
  void _sendEmail();
  void afficher();
  void disposer();

  contactMeruva::Coordonnees _c;
  QString _adresse;
  QString _entreprise = QStringLiteral("Groupe VORSA");
  bool _chargement = true;
  QWidget* _colonne = nullptr;
  QLabel* _nom = nullptr;
  QWidget* _ligneAdresse = nullptr;
  QLabel* _adresseTexte = nullptr;
  QBoxLayout* _cartes = nullptr;
  QList<QLabel*> _valeurs;
  QList<BoutonOccupe*> _boutons;
  QList<QLabel*> _disques;
};
