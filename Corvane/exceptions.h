/*
 * Keeps fixed message texts as compile-time string constants; the class has no state and throws
 * nothing itself.
 */
#pragma once
/// The framework's message texts for broken set-ups.

namespace Corvane {

class Exceptions {
 public:
  // Adjacent literals join into one string, so the space before a closing quote keeps the words
  // apart.
  static constexpr const char* ApplicationSettingsMustBeUnique =
      "There cannot be more or less than single ApplicationSettings asset. Something went "
      "wrong...";
  static constexpr const char* UnexpectedBehaviourWhileRandomSelection =
      "Unexpected behaviour during selection from RandomisedSet";
  static constexpr const char* AdaptiveTextHolderExpected =
      "The text holder component must implement either IRichTextHolder or IPlainTextHolder.";
  static constexpr const char* RenderTextureNotAssigned = "Target render texture isn't assigned.";
};

}  // namespace Corvane
