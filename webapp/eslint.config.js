// Lint of the web application and its tests: `npm run lint` runs ESLint
// from the top of the tree with this file, so the paths below are the tree's. The recommended rules, plus the ones that
// keep a page readable: no unused names, strict equality, no implicit
// globals, and bounds on a function's length and branching.
import js from '@eslint/js';
import globals from 'globals';

const SOURCE = {
  // A function longer than this is split into parts with names.
  'max-lines-per-function': ['error', { max: 80, skipBlankLines: false, skipComments: false, IIFEs: true }],
  complexity: ['error', 15],
  'max-depth': ['error', 5],
  // A parameter named _x is unused on purpose (a method a subclass defines).
  'no-unused-vars': ['error', { args: 'after-used', argsIgnorePattern: '^_', caughtErrors: 'all', ignoreRestSiblings: true }],
  eqeqeq: ['error', 'always'],
  'no-implicit-globals': 'error',
  'no-var': 'error',
  'prefer-const': 'error',
  'no-shadow': 'error',
  'no-param-reassign': 'off',
  'no-unused-expressions': 'error',
  'no-use-before-define': ['error', { functions: false, classes: true, variables: false }],
  'no-throw-literal': 'error',
  'no-return-assign': 'error',
  'no-self-compare': 'error',
  'no-template-curly-in-string': 'error',
  'no-unreachable-loop': 'error',
  'no-constructor-return': 'error',
  'no-new-wrappers': 'error',
  'no-eval': 'error',
  'no-implied-eval': 'error',
  'no-new-func': 'error',
  radix: 'error',
};

export default [
  { ignores: ['webapp/node_modules/'] },
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module' },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: SOURCE,
  },
  // The server and the tests run on Node.js.
  {
    files: ['webapp/src/server/**/*.js', 'webapp/eslint.config.js', 'tests/webapp/**/*.js'],
    languageOptions: { globals: { ...globals.node } },
  },
  // The pages run in the browser; the event worker in a shared worker.
  {
    files: ['webapp/src/app/**/*.js', 'webapp/src/pages/**/*.js'],
    ignores: ['webapp/src/app/events-worker.js'],
    languageOptions: { globals: { ...globals.browser } },
  },
  {
    files: ['webapp/src/app/events-worker.js'],
    languageOptions: { globals: { ...globals.worker, onconnect: 'writable' } },
  },
  // A test is one function of many cases and steps: longer, not deeper.
  {
    files: ['tests/webapp/**/*.js'],
    rules: { 'max-lines-per-function': ['error', { max: 150, skipBlankLines: false, skipComments: false }] },
  },
];
